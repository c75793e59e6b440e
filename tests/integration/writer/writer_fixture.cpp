#include "writer_fixture.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "log/app_log.h"
#include "support/program_setup.h"
#include "target/facility_write_state.h"
#include "target/tessary_connection.h"
#include "util/process_flags.h"

namespace k27305::testing {

void WriterTest::SetUp() {
  UseDatabase(Db());
  AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "5");
  // No password file beside the program: the password comes from the setting.
  AppFlags().ProgramFolder = folder_.Path() + "/program";
  // The folder must exist before the program looks in it, even though it stays empty.
  std::filesystem::create_directories(AppFlags().ProgramFolder);
  AppTessary().write_as_user.clear();
  // The write state is global and carries over between tests, so it is reset both here and in
  // TearDown.
  AppFacilityWriteState() = FacilityWriteState{};

  // Logged reads the log file from disk, so the log goes to the test's own folder and is enabled
  // at full verbosity.
  AppLog().LogPath(folder_.Path());
  AppLog().BufferLength(1);
  AppLog().Verbosity(9);
  AppLog().Enabled(true);

  // Every table the writer fills is emptied, and the sample-number settings are set to known
  // values.
  Exec(
      "DELETE FROM datatbl; DELETE FROM datatbl_at; DELETE FROM datatbl_i; DELETE FROM datatbl_c;"
      "DELETE FROM dataddf; DELETE FROM dataddf_at; DELETE FROM dataddf_i; DELETE FROM dataddf_c;"
      "DELETE FROM datadd4; DELETE FROM dataddh; DELETE FROM datadd3; DELETE FROM datadd5; DELETE FROM "
      "datadd1;"
      "DELETE FROM dataddh_c; DELETE FROM dataddx; DELETE FROM logbookentries;"
      "DELETE FROM ql_sampletest; DELETE FROM ql_sample; DELETE FROM ql_lastsamplenum;"
      "UPDATE settings SET curvalue = '' WHERE setting = 'SAMPLENUM_PREFIX';"
      "UPDATE settings SET curvalue = 'yymmdd-ssss' WHERE setting = 'QUILLET-SAMPLENUM-FORMAT'");
}

void WriterTest::TearDown() {
  // The log is closed before it is disabled so the file holds every line when the next test
  // starts.
  AppLog().closeLog();
  AppLog().Enabled(false);
  AppLog().Verbosity(0);
  AppFacilityWriteState() = FacilityWriteState{};
  AppTessary().write_as_user.clear();
}

std::string WriterTest::Query(std::string_view sql) const { return Db().Query(kFacility, sql); }

void WriterTest::Exec(std::string_view sql) const { Db().Exec(kFacility, sql); }

std::unique_ptr<CommonFacilityWriter> WriterTest::NewWriter() const {
  auto writer = std::make_unique<CommonFacilityWriter>(clock_);
  writer->facilID(kFacility);
  writer->LockDate(DateTime::FromParts(2000, 1, 1));
  return writer;
}

bool WriterTest::WriteValue(CommonFacilityWriter& writer, std::string_view type, int var, DateTime when,
                            double value, int approval, const HashTable<std::string>* fields) const {
  const CommonTypeLimsMatchRec record;
  // The same `when` is passed twice, with an empty text argument and a default match record.
  return writer.WriteToCorvaneTessary(type, var, when, value, "", approval, fields, when, record);
}

bool WriterTest::Logged(std::string_view line) const {
  // This is a substring search over the whole file, so part of a line also counts as a match.
  return ReadWholeFile(AppLog().CurrentFileName()).find(line) != std::string::npos;
}

}  // namespace k27305::testing
