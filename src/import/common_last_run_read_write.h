#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/date_time.h"

namespace k27305 {

class OdbcConnection;

// One facility's row of the last-run table, for viewing and setting it by hand. The interface id is taken
// from the call when given (not 0), else from InterfaceID; with neither nothing is read or written.
class CommonLastRunReadWrite {
 public:
  // Stores `l` as the facility's last run, adding the row when there is none. False with no interface id or
  // when the database refuses.
  bool SetLastRunDate(std::string_view facilID, DateTime l, OdbcConnection& aCnn,
                      std::int32_t interface_id = 0);
  // Reads the facility's row into the properties and, when given, `l`. True when the table could be read
  // (the properties stay empty when there is no row).
  bool ReadLastRunInfo(std::string_view facilID, OdbcConnection& aCnn, DateTime* l = nullptr,
                       std::int32_t interface_id = 0);

  const std::string& LastRun() const { return last_run_; }
  const std::string& AUDITUSER() const { return audit_user_; }
  const std::string& FacilityID() const { return facility_id_; }
  const std::string& WorkStation() const { return work_station_; }
  const std::string& NetUser() const { return net_user_; }
  const std::string& IP() const { return ip_; }
  const std::string& LocalPath() const { return local_path_; }
  std::int32_t InterfaceID() const { return interface_id_; }
  void InterfaceID(std::int32_t value) { interface_id_ = value; }

 private:
  std::int32_t ChosenInterfaceId(std::int32_t interface_id) const;

  std::string last_run_;
  std::string audit_user_;
  std::string facility_id_;
  std::string work_station_;
  std::string net_user_;
  std::string ip_;
  std::string local_path_;
  std::int32_t interface_id_ = 0;
};

}  // namespace k27305
