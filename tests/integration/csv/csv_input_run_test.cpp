/*
 * Runs the CSV-input import end to end with no database behind it. SetUp saves the process flags,
 * the config path and the keys in kTouchedKeys, then writes a variable list into a temporary
 * folder. It points the flags at that list, at an output folder and at the shared simulator's
 * upload account, and blanks the connection settings. TearDown puts the saved values back. Each
 * test builds a CsvImportDriver from an interaction and a clock fixed at 2024-04-01 08:00, runs
 * ImportAllFromCSV, and then checks the dated output file, the simulator's upload folder and the
 * log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "config/app_config.h"
#include "csv/csv_output_file.h"
#include "csv/plant_discovery.h"
#include "csv/spreadsheet_upload.h"
#include "csv_test_support.h"
#include "import/csv_import_driver.h"
#include "support/program_setup.h"
#include "support/recorded_boxes.h"
#include "support/temp_folder.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Two variables the simulator feeds, one it does not, and one line that is no
// variable.
const std::string kVariables =
    "Location,Test,UD1,Decimals,Type\r\n"
    "\"Plant 1\\Loc 1.1\",\"Parameter 1\",\"\",\"1\",\"P\"\r\n"
    "\"plant 1\\loc 1.2 \",\"PARAMETER 2\",\"\",\"9999\",\"P\"\r\n"
    "\"Plant 9\\Nowhere\",\"Parameter 1\",\"\",\"2\",\"P\"\r\n"
    "\"Plant 1\\Loc 1.1\",\"Parameter 3\",\"\",\"two\",\"P\"\r\n";

// The data lines of one location and test in an output file.
std::vector<std::smatch> Lines(const std::string& content, const std::string& location,
                               const std::string& test, std::vector<std::string>& storage) {
  // Clearing first means a vector reused across calls holds only this call's values.
  storage.clear();
  // Matches one five-field quoted line ending in CRLF; groups 1 to 3 are the third, fourth and
  // fifth fields, which are location, test and value. A field holding a quote character does not
  // match.
  const std::regex line("\"[^\"]+\",\"[^\"]+\",\"([^\"]*)\",\"([^\"]*)\",\"([^\"]*)\"\r\n");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(content.begin(), content.end(), line); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1] == location && (*it)[2] == test) {
      // The returned matches point into `content`, while the values copied into `storage` do not
      // depend on it.
      storage.push_back((*it)[3]);
      found.push_back(*it);
    }
  }
  return found;
}

class CsvInputRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Everything is saved before any change so that TearDown can restore the state the other tests
    // of the program expect.
    saved_flags_ = AppFlags();
    saved_config_path_ = AppConfig().path();
    for (const char* key : kTouchedKeys) {
      saved_settings_.emplace_back(key, AppConfig().item(key));
    }
    // Empty rules still clear any faults another test left on the shared simulator, because
    // SetSimFaults always sends "clear" first.
    SetSimFaults(sim_, "");
    std::filesystem::create_directories(out_);
    WriteWholeFile(folder_.File("variables.csv"), kVariables);
    ProcessFlags& flags = AppFlags();
    flags.CsvInputMode = true;
    flags.CsvOutputMode = true;
    flags.CsvInPath = folder_.Path() + "/";
    flags.CsvInFileName = "variables.csv";
    flags.CsvOutPath = out_ + "/";
    flags.CsvOutFileName = "Results_{yyyy}{mm}{dd}.csv";
    flags.CsvOutOverwrite = true;
    const UploadSettings upload = SimUploadSettings(sim_);
    flags.CsvExport = true;
    flags.CsvExpUrl = upload.url;
    flags.CsvExpUser = upload.user;
    flags.CsvExpPwd = upload.password;
    // The first plant the simulator offers becomes the upload target; at(0) throws if it offers
    // none.
    flags.CsvExpPlantId = DiscoverPlants(upload).plant_ids.at(0);
    // No Tessary database at all.
    AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", "");
    AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "");
    // One recovery attempt with zero seconds between attempts.
    AppConfig().item("SOURCE\\RECOVERY\\ATTEMPTS", "1");
    AppConfig().item("SOURCE\\RECOVERY\\SECONDS", "0");
  }
  // The other tests of the program run with the database and flags as they were.
  void TearDown() override {
    AppFlags() = saved_flags_;
    AppConfig().path(saved_config_path_);
    for (const auto& [key, value] : saved_settings_) {
      AppConfig().item(key, value);
    }
  }

  // DEFAULT_LAST_RUN is listed because the unattended test overwrites it.
  static constexpr const char* kTouchedKeys[] = {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE",
                                                 "CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER",
                                                 "SOURCE\\RECOVERY\\ATTEMPTS", "SOURCE\\RECOVERY\\SECONDS",
                                                 "OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN"};
  ProcessFlags saved_flags_;
  std::string saved_config_path_;
  std::vector<std::pair<std::string, std::string>> saved_settings_;

  // The {yyyy}{mm}{dd} pattern set in SetUp, filled from clock_ at 2024-04-01, gives this name.
  std::string OutputFile() const { return out_ + "/Results_20240401.csv"; }

  NimbraSim& sim_ = SharedSim();
  TempFolder folder_{"csv-input-run"};
  // This member is declared after folder_ and is initialised from it, so moving it above folder_
  // would read a folder that has not been built yet.
  std::string out_ = folder_.Path() + "/out";
  // This clock fixes the output file's date and the end of the unattended run.
  ManualClock clock_{DateTime::FromParts(2024, 4, 1, 8, 0, 0)};
  RecordedBoxes boxes_;
};

TEST_F(CsvInputRunTest, ImportsFromTheCloudIntoACsvFileAndUploadsItWithoutADatabase) {
  UseTestLog(folder_.Path());
  PresetImportInteraction interaction;
  interaction.DateRange({DateTime::FromParts(2024, 3, 1), DateTime::FromParts(2024, 3, 31)});
  CsvImportDriver driver(interaction, clock_);
  const ImportResult result = driver.ImportAllFromCSV(false);
  ASSERT_EQ(result.outcome, ImportOutcome::kImported) << result.reason << "\n" << LogText();

  ASSERT_EQ(LastCsvOutputFile(), OutputFile());
  const std::string written = ReadWholeFile(OutputFile());
  // rfind at position 0 returning 0 checks that the file starts with the header.
  ASSERT_EQ(written.rfind(std::string(kCsvHeaderLine), 0), 0u) << written;
  std::vector<std::string> values;
  ASSERT_FALSE(Lines(written, "Plant 1\\Loc 1.1", "Parameter 1", values).empty()) << written << LogText();
  for (const std::string& value : values) {
    EXPECT_TRUE(std::regex_match(value, std::regex("-?[0-9]+(\\.[0-9])?")))
        << "one decimal at most: " << value;
  }
  // The list spells this location and test in another case and with a trailing space, and they
  // still match.
  EXPECT_FALSE(Lines(written, "plant 1\\loc 1.2 ", "PARAMETER 2", values).empty()) << "matched ignoring case";
  EXPECT_TRUE(Lines(written, "Plant 1\\Loc 1.1", "Parameter 3", values).empty()) << "the bad line is skipped";

  EXPECT_EQ(ReadWholeFile(sim_.UploadDir() + "/Results_20240401.csv"), written);
  const std::string log = LogText();
  EXPECT_NE(log.find("variables.csv' line 5: the decimal places \"two\""), std::string::npos) << log;
  EXPECT_NE(log.find("Import was successful."), std::string::npos);
  EXPECT_NE(log.find("ImportedRecords="), std::string::npos);
  EXPECT_NE(log.find("File upload succeeded."), std::string::npos);
  // The upload password must never reach the log.
  EXPECT_EQ(log.find(kUploadPassword), std::string::npos);
}

TEST_F(CsvInputRunTest, AnUnattendedRunMovesTheDefaultLastRunToItsEnd) {
  UseLog(folder_.Path(), 1, true);
  AppFlags().CsvExport = false;
  // The config is moved to a file in the temporary folder so that writing the last run does not
  // touch the program's own file; TearDown restores the path.
  AppConfig().path(folder_.File("k27305.xml"));
  AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "03-01-2024 00:00:00");
  UnattendedImportInteraction interaction;
  CsvImportDriver driver(interaction, clock_);
  const ImportResult result = driver.ImportAllFromCSV(false);
  ASSERT_EQ(result.outcome, ImportOutcome::kImported) << result.reason << "\n" << LogText();
  // The stored last run starts at 03-01-2024 and ends at clock_'s time, 04-01-2024 08:00:00, in
  // the in-memory setting and in the file alike.
  EXPECT_EQ(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN"), "04-01-2024 08:00:00");
  EXPECT_NE(ReadWholeFile(folder_.File("k27305.xml")).find("04-01-2024 08:00:00"), std::string::npos);
  std::vector<std::string> values;
  EXPECT_FALSE(Lines(ReadWholeFile(OutputFile()), "Plant 1\\Loc 1.1", "Parameter 1", values).empty());
}

TEST_F(CsvInputRunTest, AHeaderOnlyVariableFileStopsBeforeAnyRun) {
  UseTestLog(folder_.Path());
  // A header with no variable lines makes the driver refuse before any import, so no output file
  // is created.
  WriteWholeFile(folder_.File("variables.csv"), "Location,Test,UD1,Decimals,Type\r\n");
  PresetImportInteraction interaction;
  CsvImportDriver driver(interaction, clock_);
  EXPECT_EQ(driver.ImportAllFromCSV(false).outcome, ImportOutcome::kRefused);
  EXPECT_TRUE(boxes_.Saw("Failed to read Corvane Tessary for list of variables to import into."));
  EXPECT_NE(LogText().find("does not contain any variables!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(OutputFile()));
}

}  // namespace
}  // namespace k27305::testing
