/*
 * Builds the per-facility bookkeeping list for one collector. A single query lists every facility
 * of the root schema. Each kept facility then gets its stored last-run row and its lock date
 * through separate reads.
 */
#include "import/facility_last_runs.h"

#include "import/common_last_run.h"
#include "import/common_last_run_read_write.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kFacilitiesSql =
    "Select upper(filename) as filename, name from Facility order by upper(filename)";

// A failure to read the lock dates gives none rather than an error.
std::optional<DateTime> ReadLockDate(const std::string& facility) {
  CommonLastRun lock_reader;
  if (!lock_reader.ReadCorvaneTessaryFacilLockDates(facility)) return std::nullopt;
  return lock_reader.LockDate(facility);
}

void ReadStoredRow(OdbcConnection& root, std::int32_t interface_id, FacilityLastRun& row) {
  CommonLastRunReadWrite stored;
  // The read writes straight into last_run, which must already hold a value. When the read fails,
  // last_run is reset to none and the audit fields stay empty.
  if (!stored.ReadLastRunInfo(row.facility, root, &*row.last_run, interface_id)) {
    row.last_run.reset();
    return;
  }
  row.audit_user = stored.AUDITUSER();
  row.work_station = stored.WorkStation();
  row.net_user = stored.NetUser();
  row.ip = stored.IP();
  row.local_path = stored.LocalPath();
}

}  // namespace

std::vector<FacilityLastRun> ReadFacilityLastRuns(OdbcConnection& root, std::int32_t interface_id) {
  std::vector<FacilityLastRun> facilities;
  for (OdbcRecordset rows = root.Query(kFacilitiesSql); !rows.Eof(); rows.MoveNext()) {
    FacilityLastRun row;
    row.facility = Trimmed(ColumnText(rows.Value("filename"), "filename"));
    row.name = Trimmed(ColumnText(rows.Value("name"), "name"));
    // Facilities whose id is blank after trimming are left out.
    if (!row.facility.empty()) facilities.push_back(std::move(row));
  }
  for (FacilityLastRun& row : facilities) {
    // Gives each facility a default date for the stored-row read to overwrite; for collector 0 it
    // keeps that default.
    row.last_run = DateTime();
    // Nothing is ever stored for collector 0.
    if (interface_id != 0) ReadStoredRow(root, interface_id, row);
    row.lock_date = ReadLockDate(row.facility);
  }
  return facilities;
}

}  // namespace k27305
