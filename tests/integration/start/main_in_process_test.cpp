#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/secrets.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "start/help_file.h"
#include "start/program_entry_point.h"
#include "start_fixture.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Runs Main in this process with the program folder in a temporary folder. The process-wide objects keep
// values between runs, so each test's configuration file sets what the test looks at.
class MainInProcess : public ::testing::Test {
 protected:
  MainInProcess() {
    if (const char* home = std::getenv("K27305_HOME")) saved_home_ = home;
    ::setenv("K27305_HOME", folder_.Path().c_str(), 1);
  }
  ~MainInProcess() override {
    AppLog().closeLog();
    if (saved_home_) {
      ::setenv("K27305_HOME", saved_home_->c_str(), 1);
    } else {
      ::unsetenv("K27305_HOME");
    }
  }

  int RunMain(std::vector<std::string> args, const ServiceRunner& runner = {}) {
    args.insert(args.begin(), "Corvane_Tessary_K27305_Interface");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    const WindowLauncher launcher = [this](const std::string& caption) {
      window_captions_.push_back(caption);
      return 7;
    };
    return Main(static_cast<int>(argv.size()), argv.data(), launcher, runner);
  }

  TempFolder folder_;
  std::optional<std::string> saved_home_;
  std::vector<std::string> window_captions_;
};

TEST_F(MainInProcess, InteractiveRunOpensTheWindowWithItsCaption) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"NTSERVICE", "now"}, {"interactive"}}) {
    window_captions_.clear();
    bool service_ran = false;
    const int exit_code = RunMain(args, [&](const std::string&) {
      service_ran = true;
      return 0;
    });
    EXPECT_EQ(exit_code, 7);
    EXPECT_FALSE(service_ran);
    ASSERT_EQ(window_captions_.size(), 1u);
    EXPECT_EQ(
        window_captions_[0],
        "K27305 Corvane Tessary Direct Server-Side Interface to Corvane Nimbra v8.0.2 - Interactive Mode");
    EXPECT_FALSE(AppFlags().IsNTService);
    EXPECT_FALSE(AppMsgBox().SilentOperation());
  }
  EXPECT_EQ(AppFlags().ProgramFolder, folder_.Path());
  EXPECT_EQ(HelpFile(), folder_.Path() + "/help/");
  ASSERT_EQ(LogFiles(folder_.Path()).size(), 1u);
  EXPECT_TRUE(LogFiles(folder_.Path())[0].ends_with("_interactive.log"));
}

TEST_F(MainInProcess, ServiceRunHandsOverToTheScheduleRunner) {
  std::vector<std::string> captions;
  const int exit_code = RunMain({"NtService"}, [&](const std::string& caption) {
    captions.push_back(caption);
    return 0;
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(captions, std::vector<std::string>{"27305"});
  EXPECT_TRUE(window_captions_.empty());
  EXPECT_TRUE(AppFlags().IsNTService);
}

TEST_F(MainInProcess, ConfigurationSetsTheProcessFlags) {
  WriteWholeFile(folder_.File(kConfigFileName),
                 ConfigFileWith("<OPTIONS><ENCRYPT_PROTECT_CONFIG>yes</ENCRYPT_PROTECT_CONFIG></OPTIONS>"
                                "<CSV><CSV_OUTPUT>yes</CSV_OUTPUT><CSV_INPUT>YES</CSV_INPUT>"
                                "<CSV_IN_FILENAME>vars.csv</CSV_IN_FILENAME><CSV_EXP_PWD>" +
                                ProtectSecret("pw") + "</CSV_EXP_PWD></CSV>"));
  AppFlags().CommentWritingEnabled = false;
  EXPECT_EQ(RunMain({}), 7);
  EXPECT_FALSE(AppFlags().CsvOutputMode);
  EXPECT_TRUE(AppFlags().CsvInputMode);
  EXPECT_EQ(AppFlags().CsvInFileName, "vars.csv");
  EXPECT_EQ(AppFlags().CsvExpPwd, "pw");
  EXPECT_TRUE(AppFlags().CommentWritingEnabled);
  EXPECT_TRUE(AppConfig().EncryptData());
}

}  // namespace
}  // namespace k27305::testing
