#include <gtest/gtest.h>

#include <memory>

#include "config/app_config.h"
#include "csv/c_request_upload_file_csv.h"
#include "csv/csv_output_file.h"
#include "csv/plant_discovery.h"
#include "csv_test_support.h"
#include "import/common_import_csv.h"
#include "support/program_setup.h"
#include "support/recorded_boxes.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"
#include "target/common_var_gatherer.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// A tenant that feeds the variables of the database's "test" data set.
NimbraSim& CatalogueSim() {
  // The static is built once for the program. Its readings start 2024-03-09 and run for 3 days, so
  // they lie inside Prepare's 8 to 13 March window.
  static NimbraSim sim(
      {{"--plants", "2", "--locations-per-plant", "4", "--location-depth", "1", "--parameters-per-location",
        "4", "--days", "3", "--readings-per-day", "2", "--start-date", "2024-03-09", "--log-entries", "0"}});
  return sim;
}

// Only the SQL Server layout is used here.
TessaryDb& Db() { return StandIn(DbLayout::SqlServer); }

class CsvOutputRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDatabase(Db());
    UseCloud(CatalogueSim());
    UseTestLog(folder_.Path());
    for (const auto& [key, value] : {std::pair{"SOURCE\\RECOVERY\\ATTEMPTS", "1"},
                                     {"SOURCE\\RECOVERY\\SECONDS", "0"},
                                     {"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"},
                                     {"K27305\\QUILLET", "FALSE"}}) {
      AppConfig().item(key, value);
    }
    ProcessFlags& flags = AppFlags();
    flags.CsvOutputMode = true;
    flags.CsvOutPath = folder_.Path() + "/";
    flags.CsvOutFileName = "Tessary_{yyyy}{mm}{dd}.csv";
    flags.CsvOutOverwrite = true;
    const UploadSettings upload = SimUploadSettings(CatalogueSim());
    flags.CsvExport = true;
    flags.CsvExpUrl = upload.url;
    flags.CsvExpUser = upload.user;
    flags.CsvExpPwd = upload.password;
    flags.CsvExpPlantId = DiscoverPlants(upload).plant_ids.at(0);
  }
  // Only the two mode flags are reset; the paths and upload account stay set until another fixture
  // writes them.
  void TearDown() override {
    AppFlags().CsvOutputMode = false;
    AppFlags().CsvExport = false;
  }

  // What the driver hands to a run: the collector's facilities and variables with their windows.
  static CommonVarGatherer Prepare() {
    // The tilde separates the two facilities. The window is given explicitly, with
    // stored_last_runs false.
    return GatherForImport(Db(), "FAC1~FAC2", DateTime::FromParts(2024, 3, 8),
                           DateTime::FromParts(2024, 3, 13),
                           /*stored_last_runs=*/false);
  }

  // Concatenates the query output of both facilities' value tables in a fixed order, so equal
  // strings before and after mean no row was added or changed.
  std::string StoredValues() const {
    std::string all;
    for (const char* facility : {"FAC1", "FAC2"}) {
      all += Db().Query(
          facility, "select varid, datestamp, curvalue, textvalue from datatbl order by varid, datestamp");
    }
    return all;
  }

  TempFolder folder_{"csv-output-run"};
  RecordedBoxes boxes_;
};

TEST_F(CsvOutputRunTest, WritesTheCatalogueRunIntoOneFileAndUploadsIt) {
  const std::string stored_before = StoredValues();
  CommonVarGatherer gatherer = Prepare();
  ManualClock clock(DateTime::FromParts(2024, 3, 13, 6, 0, 0));
  const ImportResult result = RunImportCSV(gatherer, false, clock);
  ASSERT_EQ(result.outcome, ImportOutcome::kImported) << result.reason << "\n" << LogText();

  // The date in the name comes from the clock, 2024-03-13.
  const std::string file = folder_.File("Tessary_20240313.csv");
  EXPECT_EQ(LastCsvOutputFile(), file);
  const std::string written = ReadWholeFile(file);
  ASSERT_EQ(written.rfind(std::string(kCsvHeaderLine), 0), 0u) << written;
  // Searching from position 1 finds any second header after the first, which a per-facility header
  // would add.
  EXPECT_EQ(written.find(std::string(kCsvHeaderLine), 1), std::string::npos)
      << "one header for both facilities";
  ASSERT_TRUE(result.statistics.has_value());
  EXPECT_GT(result.statistics->logical_writes, 0);
  // Each logical write counted in the statistics must be exactly one data row in the file.
  EXPECT_EQ(UploadRowCount(written), result.statistics->logical_writes) << "one line per value written";
  EXPECT_EQ(StoredValues(), stored_before) << "nothing reaches the value tables";

  EXPECT_EQ(ReadWholeFile(CatalogueSim().UploadDir() + "/Tessary_20240313.csv"), written);
  const std::string log = LogText();
  EXPECT_NE(log.find("Import started. Output to CSV."), std::string::npos);
  EXPECT_NE(log.find("Session Statistics :"), std::string::npos);
  EXPECT_NE(log.find("ImportedRecords=" + std::to_string(result.statistics->logical_writes)),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("File upload succeeded."), std::string::npos);
}

}  // namespace
}  // namespace k27305::testing
