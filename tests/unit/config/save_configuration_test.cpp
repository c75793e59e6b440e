#include "config/save_configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "config_test_folder.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"

namespace k27305 {
namespace {

using testing::ConfigTestFolder;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Types the given entries one after the other; nothing (cancel) once they run out.
class ScriptedPrompt : public ConfigPasswordPrompt {
 public:
  explicit ScriptedPrompt(std::vector<std::string> entries) : entries_(std::move(entries)) {}
  std::optional<std::string> AskConfigPassword() override {
    if (asked_ >= entries_.size()) return std::nullopt;
    return entries_[asked_++];
  }

 private:
  std::vector<std::string> entries_;
  size_t asked_ = 0;
};

class SaveConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLog().LogPath(folder_.Folder() + "/applog");
    AppLog().BufferLength(1);
    AppLog().Verbosity(0);
    AppLog().Enabled(true);
    AppMsgBox().LogHandler(&AppLog());
    AppMsgBox().SilentOperation(true);
    config_.LogHandler(&AppLog());
    config_.path(folder_.File("config.xml"));
    config_.DefineTree("OPTIONS\\ENCRYPT_PROTECT_CONFIG", "NO");
    config_.DefineTree("OPTIONS\\PASSWORD_PROTECT_CONFIG", "NO");
    config_.DefineTree(kConfigPasswordKey, HashConfigPassword("right"));
  }
  void TearDown() override {
    AppLog().closeLog();
    AppLog().Enabled(false);
    AppMsgBox().LogHandler(nullptr);
  }
  std::string AppLogText() const {
    return AppLog().CurrentFileName().empty() ? std::string()
                                              : ConfigTestFolder::ReadFile(AppLog().CurrentFileName());
  }
  bool FileWritten() const { return std::filesystem::exists(folder_.File("config.xml")); }

  ConfigTestFolder folder_;
  QENConfiguration config_;
};

TEST_F(SaveConfigurationTest, WritesNothingWhenNothingChanged) {
  FixedConfigPassword prompt(std::nullopt);
  EXPECT_TRUE(SaveConfiguration(config_, prompt));
  EXPECT_FALSE(FileWritten());
}

TEST_F(SaveConfigurationTest, SavesAndReportsAndTakesTheEncryptionSwitchInAnyCase) {
  config_.item("OPTIONS\\ENCRYPT_PROTECT_CONFIG", "yes");
  FixedConfigPassword prompt(std::nullopt);
  ASSERT_TRUE(SaveConfiguration(config_, prompt));
  EXPECT_TRUE(config_.EncryptData());
  EXPECT_TRUE(Contains(ConfigTestFolder::ReadFile(folder_.File("config.xml")), "encrypted=\"True\""));
  EXPECT_TRUE(Contains(AppLogText(), "Configuration saved to " + folder_.File("config.xml")));
}

TEST_F(SaveConfigurationTest, ProtectedSaveAsksUntilTheRightPasswordOrCancel) {
  struct Case {
    const char* name;
    const char* switch_value;
    std::vector<std::string> entries;
    bool saved;
    size_t invalid_boxes;
  };
  const std::vector<Case> cases = {
      {"right at once", "YES", {"right"}, true, 0},
      {"wrong, then right", "YES", {"Right", "right"}, true, 1},
      {"wrong, then cancel", "YES", {"wrong"}, false, 1},
      {"cancel", "YES", {}, false, 0},
      {"switch compared exactly", "yes", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.File("config.xml"));
    AppLog().closeLog();
    std::filesystem::remove_all(folder_.Folder() + "/applog");
    AppLog().LogPath(folder_.Folder() + "/applog");
    config_.item("OPTIONS\\PASSWORD_PROTECT_CONFIG", c.switch_value);
    ScriptedPrompt prompt(c.entries);
    EXPECT_EQ(SaveConfiguration(config_, prompt), c.saved);
    EXPECT_EQ(FileWritten(), c.saved);
    EXPECT_EQ(config_.ChangeWasMade(), !c.saved) << "a refused save keeps the changes pending";
    const std::string log = AppLogText();
    EXPECT_EQ(CountOf(log, "Provided Current Password is invalid"), c.invalid_boxes) << log;
    EXPECT_EQ(CountOf(log, "Invalid Password"), c.invalid_boxes) << log;
    EXPECT_FALSE(Contains(log, "Right")) << "a typed password never reaches the log";
  }
}

TEST_F(SaveConfigurationTest, ChangingThePasswordChecksCurrentMatchAndLength) {
  struct Case {
    const char* current;
    const char* new_password;
    const char* confirmation;
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {"wrong", "abcde", "abcde", "Provided Current Password is invalid"},
      {"right", "abcde", "abcdf", "New passwords do not match."},
      {"right", "abcd", "abcd", "Password must be at least 5 characters long."},
      {"right", "äöüß", "äöüß", "Password must be at least 5 characters long."},
      {"right", "äöüßx", "äöüßx", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " -> " + c.new_password);
    const std::string before = config_.item(kConfigPasswordKey);
    EXPECT_EQ(ChangeConfigPassword(config_, c.current, c.new_password, c.confirmation), c.message);
    const std::string after = config_.item(kConfigPasswordKey);
    if (c.message) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_TRUE(IsConfigPasswordHash(after));
      EXPECT_TRUE(VerifyConfigPassword(after, c.new_password));
      config_.item(kConfigPasswordKey, before);
    }
  }
}

}  // namespace
}  // namespace k27305
