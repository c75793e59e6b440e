#pragma once
// The content of one customer tenant: locations, parameters, measurements and the rest, either generated
// deterministically from a seed and a scale or loaded from a JSON file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "time_text.h"

namespace nimbra_sim {

struct TenantScale {
  std::uint64_t seed = 1;
  int plants = 1;
  int locations_per_plant = 2;
  int location_depth = 1;  // levels of locations below a plant, 1 to 3
  int parameters_per_location = 2;
  int option_parameters = 0;  // the last parameters answer option values
  int text_parameters = 0;    // the parameters before those answer free text
  int options_per_parameter = 3;
  int days = 1;
  int readings_per_day = 2;
  double note_share = 0.1;
  double symbol_share = 0.1;
  int log_entries = 4;
  int users = 3;
  UtcSeconds start = FromCivil(2024, 3, 9);
  int log_offset_minutes = -300;  // offset written in location log entry time stamps
  std::string tenant_name = "Acme";
};

struct Location {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::int64_t> parent;
  int sort_order = 0;
};

struct Parameter {
  std::int64_t id = 0;
  std::string key;                  // i18N key, e.g. "PARAMETERTYPE.PAR1"
  std::optional<std::string> text;  // its translation; none = untranslated
  std::string unit;                 // display unit abbreviation
  std::string base_unit_type;
};

struct LocationParameter {
  std::int64_t id = 0;
  std::int64_t location_id = 0;
  std::int64_t parameter_id = 0;
};

struct OptionValue {
  std::int64_t id = 0;
  std::int64_t parameter_id = 0;
  std::string key;
  std::optional<std::string> text;
};

struct User {
  std::int64_t id = 0;
  std::string first_name, last_name, user_name;
  bool active = true;
};

struct Measurement {
  std::int64_t id = 0;
  std::int64_t lp_id = 0;
  UtcSeconds ts = 0;
  std::string ts_text;
  std::optional<double> vf;
  std::optional<std::string> v;
  std::optional<std::int64_t> vpo;
  std::optional<std::string> wt;
  std::int64_t mu = 0;
  UtcSeconds mt = 0;
  std::string mt_text;
  std::optional<std::string> n;
};

struct LogEntry {
  std::int64_t id = 0;
  std::int64_t location_id = 0;
  UtcSeconds ts = 0;
  std::string ts_text;
  std::optional<std::string> text;
  UtcSeconds modified = 0;
  std::string modified_text;
};

struct BenchSheet {
  std::int64_t location_id = 0;  // the plant
  std::string name;
  std::string template_text;
};

struct TwinType {
  std::string id, name, description;
};

struct Operation {
  std::string name, twin_reference_id;
};

// Inclusive or exclusive bounds on a time stamp; an unset side is open.
struct TimeWindow {
  std::optional<UtcSeconds> lo, hi;
  bool lo_inclusive = true, hi_inclusive = true;
  bool Contains(UtcSeconds t) const;
};

class Tenant {
 public:
  static Tenant Generate(const TenantScale& scale);
  // Throws std::runtime_error naming the file and what was wrong.
  static Tenant Load(const std::string& path);

  // Calls visit for each measurement of the location parameter whose modified time lies in the window,
  // in time-stamp order; visit returns false to stop. Generated measurements are made on the fly.
  void ForEachMeasurement(std::int64_t lp_id, const TimeWindow& modified,
                          const std::function<bool(const Measurement&)>& visit) const;
  std::size_t MeasurementCount() const;

  const Location* FindLocation(std::int64_t id) const;
  const Parameter* FindParameter(std::int64_t id) const;
  const LocationParameter* FindLp(std::int64_t id) const;
  const User* FindUser(std::int64_t id) const;
  std::string LocationPath(std::int64_t id) const;

  // Writes every location, parameter and measurement with UTC and local times, as JSON or (".csv") CSV.
  void Dump(const std::string& path) const;

  std::string name;
  std::vector<Location> locations;
  std::vector<Parameter> parameters;
  std::vector<LocationParameter> lps;
  std::vector<OptionValue> option_values;
  std::vector<User> users;
  std::vector<LogEntry> log_entries;
  std::vector<BenchSheet> bench_sheets;
  std::string tenant_id;
  std::vector<TwinType> twin_types;
  std::vector<Operation> operations;

 private:
  bool generated_ = false;
  TenantScale scale_;
  std::vector<Measurement> measurements_;  // loaded tenants only, sorted by lp and time stamp
  Measurement Generated(const LocationParameter& lp, int parameter_number, std::int64_t k) const;
};

}  // namespace nimbra_sim
