#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

class OdbcConnection;

// One facility's bookkeeping of unattended imports: where they continue and the date before which nothing
// is written, with who and which computer stored the date.
struct FacilityLastRun {
  std::string facility;  // the facility id, upper-cased
  std::string name;
  // Each none when it could not be read; not set when the collector has no date stored for the facility /
  // the facility has no lock date.
  std::optional<DateTime> last_run;
  std::optional<DateTime> lock_date;
  std::string audit_user;
  std::string work_station;
  std::string net_user;
  std::string ip;
  std::string local_path;
};

// Every facility of the root schema, ordered by id, with the last-run row of the collector `interface_id`
// (none stored when it is 0) and the facility's lock date. A date that cannot be read stays none and the
// reason is logged. Throws OdbcError when the facility list cannot be read.
std::vector<FacilityLastRun> ReadFacilityLastRuns(OdbcConnection& root, std::int32_t interface_id);

}  // namespace k27305
