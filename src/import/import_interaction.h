#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

class CommonVarGatherer;
class CommonVarGathererCSV;

// Super-user credentials as typed. The password lives only as long as the check needs it.
struct SuperUserCredentials {
  std::string user;
  std::string password;
};

// One variable of a facility, as the variable picker hands it back.
struct VariableRef {
  std::string facility;
  std::int32_t varid = 0;
};

// What the variable picker answered.
struct VariablePick {
  enum class Kind {
    kCancelled,  // the user closed the picker without importing
    kNothing,    // the picker returned no selection at all
    kPicked,     // `variables` holds the selection (it may still be empty)
  };
  Kind kind = Kind::kCancelled;
  std::vector<VariableRef> variables;
};

// A local date-time window [start, end].
struct ImportDateRange {
  DateTime start;
  DateTime end;
};

// What the date-range picker is shown with. For a collector whose clock differs from this computer's, the
// time-zone fields are filled and `utc` is set.
struct DateRangeQuestion {
  bool utc = false;
  std::int32_t collector_time_zone_id = 0;
  double collector_time_zone_offset = 0;  // minutes
  double interface_time_zone_offset = 0;  // minutes
};

// Everything an import asks a person. The main window asks with its dialogs; the command line answers from
// its arguments; the service never asks. Every question may be answered with "cancelled" (nothing).
class ImportInteraction {
 public:
  virtual ~ImportInteraction() = default;

  // The super-user sign-in. `attempt` counts from 1; after a rejected attempt the window asks again, a front
  // end that cannot ask a person gives up (nothing) on its second call.
  virtual std::optional<SuperUserCredentials> AskSuperUserCredentials(int attempt) = 0;
  // The variable picker, shown with every variable the import could write.
  virtual VariablePick PickVariables(const CommonVarGatherer& gatherer) = 0;
  // The variable picker of a run whose variables come from the CSV variable file. A variable is named by its
  // position (from 1) among the lines of its facility. Unless a front end shows the file's lines, the picker
  // above is asked with those positions as variable ids.
  virtual VariablePick PickCsvVariables(const CommonVarGathererCSV& gatherer);
  // The date-range picker.
  virtual std::optional<ImportDateRange> PickDateRange(const DateRangeQuestion& question) = 0;
};

// The service's answer to every question: it never asks, so every question is cancelled.
class UnattendedImportInteraction final : public ImportInteraction {
 public:
  std::optional<SuperUserCredentials> AskSuperUserCredentials(int) override { return std::nullopt; }
  VariablePick PickVariables(const CommonVarGatherer&) override { return {}; }
  std::optional<ImportDateRange> PickDateRange(const DateRangeQuestion&) override { return std::nullopt; }
};

// Answers known beforehand (the command line's arguments): the credentials once, the variables and the
// date range every time they are asked. A question without a preset answer is cancelled.
class PresetImportInteraction final : public ImportInteraction {
 public:
  void Credentials(SuperUserCredentials credentials) { credentials_ = std::move(credentials); }
  void Variables(std::vector<VariableRef> variables) { variables_ = std::move(variables); }
  void DateRange(ImportDateRange range) { range_ = range; }

  std::optional<SuperUserCredentials> AskSuperUserCredentials(int attempt) override;
  VariablePick PickVariables(const CommonVarGatherer& gatherer) override;
  std::optional<ImportDateRange> PickDateRange(const DateRangeQuestion& question) override;

 private:
  std::optional<SuperUserCredentials> credentials_;
  std::optional<std::vector<VariableRef>> variables_;
  std::optional<ImportDateRange> range_;
};

}  // namespace k27305
