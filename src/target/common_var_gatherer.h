#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "util/clock.h"
#include "util/date_time.h"
#include "util/hash_table.h"

namespace k27305 {

class OdbcConnection;
class CommonLastRun;

// Lists the facilities and, per facility, the variables assigned to one interface (collector), the extra
// additional-information columns of each facility, and the collector's own settings.
class CommonVarGatherer {
 public:
  CommonVarGatherer();

  // Reads the facilities (all, or only the one named by "OPTIONS\NOIU\LIMITFACILITY") and the enabled
  // variables of `interface_id` in each. A facility whose connection cannot be opened contributes nothing.
  bool ReadCorvaneTessary(std::int32_t interface_id, OdbcConnection& aRootCNN);
  // Adds one variable to a facility (upper-cased); a variable already listed changes nothing. Always true.
  bool ADHOCAddVariable(std::string_view FacilityID, std::int32_t VarId);
  // Empties the facility map and the variable count.
  void Clear();

  int TotalFacility() const { return facilities_.Count(); }
  int TotalVariable() const { return total_variable_; }

  // Cursor over the facilities (in the facility map's key order) and the variables of the current one.
  void MoveFirst();
  void MoveNext_Facility();
  void MoveNext_Variable();
  bool EOF_Facility() const;
  bool EOF_Variable() const;
  // Empty / 0 when the cursor is not on a facility / variable.
  std::string Current_Facility() const;
  std::int32_t Current_Variable() const;

  // Whether the facility lists the variable.
  bool ListsVariable(std::string_view facility, std::int32_t varid) const;
  // The variable list of a facility as stored: each identifier preceded by ","; empty for an unknown
  // facility.
  std::string FacilityVariables(std::string_view facility) const;
  // The facility's name column; empty for an unknown facility.
  std::string FacilityName(std::string_view facility) const;
  // The extra additional-information columns of a facility: column name (upper-cased) -> data type
  // (upper-cased) + TAB + length for text types; nullptr when the facility has none.
  const HashTable<std::string>* AdditionalInfoColumns(std::string_view facility) const;

  // Reads the collector row of `interface_id` and the collector's time-zone offset for the year of `clock`.
  // False when there is no such row or the read fails.
  bool ReadAboutCollector(std::int32_t interface_id, OdbcConnection& aRootCNN,
                          const Clock& clock = DefaultClock());
  // Copies every collector property of `x`.
  void CopyCollectorInfo(const CommonVarGatherer& x);

  const std::string& CollectorName() const { return collector_.name; }
  const std::string& CollectorDescription() const { return collector_.description; }
  bool CollectorEnabled() const { return collector_.enabled; }
  const std::string& CollectorWriteAsUser() const { return collector_.write_as_user; }
  const std::string& CollectorChangedAuditUSer() const { return collector_.changed_audit_user; }
  // Not set (1899-12-30) when the column is null or not a date.
  DateTime CollectorChangedTimeStamp() const { return collector_.changed_time_stamp; }
  std::int32_t CollectorID() const { return collector_.id; }
  std::int32_t CollectorTimeZoneID() const { return collector_.time_zone_id; }
  // Minutes: the negated bias of the collector's time zone in force now (0 when the zone has no row).
  double CollectorTimeZoneOffset() const { return collector_.time_zone_offset; }
  double CollectorDateAdjust() const { return collector_.date_adjust; }
  // Minutes: this computer's local time minus UTC.
  double InterfaceTimezoneOffset() const { return collector_.interface_time_zone_offset; }

  // The last-run bookkeeping that travels with this gatherer from the driver to the import run; none until
  // set.
  void LastRun(std::shared_ptr<CommonLastRun> last_run) { last_run_ = std::move(last_run); }
  CommonLastRun* LastRun() const { return last_run_.get(); }

 private:
  struct Collector {
    std::string name;
    std::string description;
    bool enabled = false;
    std::string write_as_user;
    std::string changed_audit_user;
    DateTime changed_time_stamp;
    std::int32_t id = 0;
    std::int32_t time_zone_id = 0;
    double time_zone_offset = 0;
    double date_adjust = 0;
    double interface_time_zone_offset = 0;
  };

  void GatherFacility(std::int32_t interface_id, const std::string& facility);
  void LoadVariableList();

  HashTable<std::string> facilities_;
  // The identifiers of each facility's list, so that adding many variables stays linear.
  std::unordered_map<std::string, std::unordered_set<std::int32_t>> listed_;
  HashTable<std::string> facility_names_;
  HashTable<HashTable<std::string>> additional_info_;
  int total_variable_ = 0;
  std::vector<std::string> facility_list_;
  int facility_cursor_ = -1;
  std::vector<std::string> variable_list_;
  int variable_cursor_ = -1;
  Collector collector_;
  std::shared_ptr<CommonLastRun> last_run_;
};

// The time-zone bias (minutes, UTC = local + bias) in force at `now`, from one year's row of the collector's
// time zone: the daylight bias inside the daylight period, else the standard bias; without a daylight start
// the standard bias. A daylight period that starts later in the year than standard time (southern
// hemisphere) runs over the turn of the year.
double CollectorBiasAt(double bias_standard, double bias_daylight, DateTime start_standard,
                       DateTime start_daylight, DateTime now);

}  // namespace k27305
