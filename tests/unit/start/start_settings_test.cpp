/*
 * Tests the settings read at start. Log verbosity and retention texts are turned into clamped
 * numbers, and those numbers are written back into the configuration and reported in the log. CSV
 * switches and the upload password are read into ProcessFlags. The test also checks the run mode
 * taken from the command line and the banner and caption texts. The fixture shares one
 * configuration and one text log, so log lines accumulate across the cases of a test.
 */
#include "start/start_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "log/qen_logger_txt.h"
#include "start/configuration_keys.h"
#include "start/program_identity.h"
#include "start/program_start.h"
#include "support/temp_folder.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

using testing::TempFolder;

TEST(StartSettings, LogVerbosityAndRetentionFromText) {
  struct Case {
    std::string text;
    int verbosity;
    int keep_days;
  };
  // Verbosity is clamped to 0..9, so "12" gives 9. Retention is clamped to 7..1000, so "12" gives
  // 12 and "0" gives 7. Text that is not a number, such as "abc", "1,000" or "&H9", gives 0 and
  // 30. Blanks around a number are allowed, and halves round to the even neighbour: "2.5" gives 2
  // and "3.5" gives 4.
  const std::vector<Case> cases = {
      {"0", 0, 7},       {"5", 5, 7},      {"12", 9, 12},      {"-3", 0, 7},     {"abc", 0, 30},
      {"", 0, 30},       {"3", 3, 7},      {"5000", 9, 1000},  {"45", 9, 45},    {" 4 ", 4, 7},
      {"2.5", 2, 7},     {"3.5", 4, 7},    {"1e300", 9, 1000}, {"-1e300", 0, 7}, {"7", 7, 7},
      {"1000", 9, 1000}, {"1,000", 0, 30}, {"&H9", 0, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogVerbosityFromText(c.text), c.verbosity) << "'" << c.text << "'";
    EXPECT_EQ(KeepLogsForFromText(c.text), c.keep_days) << "'" << c.text << "'";
  }
}

class StartSettingsWithLog : public ::testing::Test {
 protected:
  StartSettingsWithLog() {
    DefineConfigurationTree(config_, DefaultClock());
    // The log goes into the temporary folder, with a buffer length of 1, so that LogText can read
    // the written lines back from the current file.
    log_.LogPath(folder_.File("log"));
    log_.BufferLength(1);
    log_.Enabled(true);
  }
  ~StartSettingsWithLog() override { log_.closeLog(); }

  std::string LogText() const { return testing::ReadWholeFile(log_.CurrentFileName()); }

  TempFolder folder_;
  QENConfiguration config_;
  QENLoggerTXT log_;
};

TEST_F(StartSettingsWithLog, ClampedValuesAreWrittenBackAndApplied) {
  config_.item("OPTIONS\\LOG_VERBOSITY", "12");
  config_.item("OPTIONS\\KEEP_LOGS_FOR", "");
  // The change flag is cleared first, so the check on 331 proves that the Apply calls set it.
  config_.ChangeWasMade(false);

  // "12" is clamped to 9 and the empty text falls back to 30. Both clamped values are then written
  // back as text.
  EXPECT_EQ(ApplyLogVerbosity(config_, log_), 9);
  EXPECT_EQ(ApplyLogRetention(config_, log_), 30);

  EXPECT_EQ(config_.item("OPTIONS\\LOG_VERBOSITY"), "9");
  EXPECT_EQ(config_.item("OPTIONS\\KEEP_LOGS_FOR"), "30");
  EXPECT_TRUE(config_.ChangeWasMade());
  EXPECT_EQ(log_.Verbosity(), 9);
  const std::string text = LogText();
  EXPECT_NE(text.find("[Log Verbosity is set to 9"), std::string::npos) << text;
  EXPECT_NE(text.find("will be removed after they are older than 30 days."), std::string::npos) << text;
}

TEST_F(StartSettingsWithLog, CsvSwitchesAreExactWhileEncryptionIgnoresCase) {
  // The CSV switches must read exactly "YES", so "yes" and "YES " are both off. The encryption
  // option, by contrast, accepts "yes".
  config_.item("CSV\\CSV_OUTPUT", "yes");
  config_.item("CSV\\CSV_INPUT", "YES");
  config_.item("CSV\\CSV_OUT_OVERWRITE", "YES ");
  config_.item("CSV\\CSV_EXPORT", "YES");
  config_.item("CSV\\CSV_OUT_PATH", "/data/out");
  config_.item("CSV\\CSV_EXP_PLANT_ID", "42");
  config_.item("OPTIONS\\ENCRYPT_PROTECT_CONFIG", "yes");

  ProcessFlags flags;
  ReadCsvFlags(config_, flags, &log_);
  EXPECT_FALSE(flags.CsvOutputMode);
  EXPECT_TRUE(flags.CsvInputMode);
  EXPECT_FALSE(flags.CsvOutOverwrite);
  EXPECT_TRUE(flags.CsvExport);
  EXPECT_EQ(flags.CsvOutPath, "/data/out");
  EXPECT_EQ(flags.CsvExpPlantId, "42");
  EXPECT_TRUE(EncryptionRequested(config_));
}

// A stored secret whose last character is changed: recognisable, but no longer opens.
std::string TamperedForm(std::string stored) {
  // The last character flips between 'A' and 'B', so the result always differs from the stored
  // form it came from.
  stored.back() = stored.back() == 'A' ? 'B' : 'A';
  return stored;
}

TEST_F(StartSettingsWithLog, UploadPasswordIsRevealedFromItsStoredForm) {
  struct Case {
    std::string name;
    std::string stored;
    std::string expected;
    bool noted;
  };
  // Plain text that is not in stored form passes through unchanged. A tampered stored form gives
  // an empty password and a log note.
  const std::vector<Case> cases = {
      {"stored form", ProtectSecret("up&load pw"), "up&load pw", false},
      {"empty", "", "", false},
      {"plain text typed into the file", "plain-password", "plain-password", false},
      {"stored under another key", TamperedForm(ProtectSecret("other")), "", true},
  };
  for (const Case& c : cases) {
    config_.item("CSV\\CSV_EXP_PWD", c.stored);
    ProcessFlags flags;
    // The flag is filled beforehand to prove that ReadCsvFlags overwrites it, even with an empty
    // value.
    flags.CsvExpPwd = "left over";
    ReadCsvFlags(config_, flags, &log_);
    EXPECT_EQ(flags.CsvExpPwd, c.expected) << c.name;
    // The log text accumulates across cases, which is why the only case expected to add the note
    // comes last.
    const bool noted = LogText().find("CSV\\CSV_EXP_PWD holds a password stored under another cipher key") !=
                       std::string::npos;
    EXPECT_EQ(noted, c.noted) << c.name;
  }
  // The plain password must never be copied into the log.
  EXPECT_EQ(LogText().find("plain-password"), std::string::npos);
}

TEST(StartCommandLine, ModeFromTheWholeArgumentString) {
  struct Case {
    std::vector<const char*> argv;
    RunMode mode;
  };
  // Only an argument string that equals NTSERVICE, ignoring case, selects the service. A second
  // argument, a leading blank, an extra suffix or an empty argument all give interactive mode.
  const std::vector<Case> cases = {
      {{"prog", "NTSERVICE"}, RunMode::kService},
      {{"prog", "ntservice"}, RunMode::kService},
      {{"prog", "NtService"}, RunMode::kService},
      {{"prog"}, RunMode::kInteractive},
      {{"prog", "NTSERVICE", "now"}, RunMode::kInteractive},
      {{"prog", "NTSERVICE2"}, RunMode::kInteractive},
      {{"prog", " NTSERVICE"}, RunMode::kInteractive},
      {{"prog", ""}, RunMode::kInteractive},
  };
  for (const Case& c : cases) {
    const std::string line = JoinArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(ModeFromCommandLine(line), c.mode) << "'" << line << "'";
  }
  const std::vector<const char*> argv = {"prog", "a", "b c"};
  // JoinArguments skips argv[0] and joins the rest with single spaces, without quoting "b c".
  EXPECT_EQ(JoinArguments(3, argv.data()), "a b c");
}

TEST(ProgramIdentity, BannerAndCaption) {
  const std::vector<std::string> expected = {
      "Corvane Tessary Direct Server-Side Interface to Corvane Nimbra",
      "K27305 version 8.0.2 (Build I20230117)",
      "Build Numbers : I20230117 (Application)  65 (Type) 149 (Platform)",
      "ID: 27305",
      "Running on Linux 6.1, IP Address = 10.0.0.1",
  };
  // The platform text passed in becomes the tail of the last banner line.
  EXPECT_EQ(BannerLines("Linux 6.1, IP Address = 10.0.0.1"), expected);
  EXPECT_EQ(
      InteractiveCaption(),
      "K27305 Corvane Tessary Direct Server-Side Interface to Corvane Nimbra v8.0.2 - Interactive Mode");
}

}  // namespace
}  // namespace k27305
