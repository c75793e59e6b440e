#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "start/configuration_keys.h"
#include "start/program_identity.h"
#include "start_fixture.h"
#include "support/background_program.h"
#include "util/clock.h"

namespace k27305::testing {
namespace {

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The element of a key path under "data", or an empty node.
pugi::xml_node ElementOf(pugi::xml_node data, const std::string& key) {
  pugi::xml_node node = data;
  std::size_t start = 0;
  while (node && start <= key.size()) {
    const std::size_t end = std::min(key.find('\\', start), key.size());
    node = node.child(key.substr(start, end - start).c_str());
    start = end + 1;
  }
  return node;
}

// Runs the service until its schedule has started, then stops it as the service manager does.
ProgramResult RunServiceUntilScheduled(const TempFolder& folder, const std::string& argument) {
  BackgroundProgram service(InFolder(folder, kWindowBinary, {argument}));
  const bool scheduled = service.WaitUntil([&folder] {
    const std::vector<std::string> logs = LogFiles(folder.Path());
    return !logs.empty() && Contains(LogMessages(logs[0]), "Unattended imports run in REAL mode.");
  });
  EXPECT_TRUE(scheduled) << "the schedule did not start";
  service.Signal(SIGTERM);
  return service.Wait();
}

TEST(StartBinary, ServiceInAnEmptyFolderWritesDefaultsAndBannerThenStops) {
  for (const std::string argument : {"NTSERVICE", "ntservice"}) {
    TempFolder folder;
    const ProgramResult result = RunServiceUntilScheduled(folder, argument);
    EXPECT_EQ(result.exit_code, 0) << argument << "\n" << result.err;

    // Every defined key with its default.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(folder.File(kConfigFileName).c_str())) << argument;
    const pugi::xml_node data = document.child("qenconfigurationxml").child("data");
    QENConfiguration reference;
    DefineConfigurationTree(reference, DefaultClock());
    const std::vector<std::string> date_keys = {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN",
                                                "OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE",
                                                "OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE"};
    for (const std::string& key : reference.Keys()) {
      const pugi::xml_node element = ElementOf(data, key);
      ASSERT_TRUE(element) << key << " missing from the file";
      if (key == kConfigPasswordKey) {
        // Stored as a hash of the default password, never the password itself.
        EXPECT_TRUE(VerifyConfigPassword(element.child_value(), reference.item(key)));
        EXPECT_EQ(std::string(element.child_value()).find(reference.item(key)), std::string::npos);
      } else if (IsSecretKey(key) && !reference.item(key).empty()) {
        // Other secrets with a default are stored protected, never in the clear.
        EXPECT_EQ(SecretSettingValue(element.child_value()), reference.item(key)) << key;
        EXPECT_EQ(std::string(element.child_value()).find(reference.item(key)), std::string::npos) << key;
      } else if (std::find(date_keys.begin(), date_keys.end(), key) != date_keys.end()) {
        EXPECT_EQ(std::string(element.child_value()).size(), 19u) << key;
      } else if (element.first_child().type() != pugi::node_element) {
        EXPECT_EQ(element.child_value(), reference.item(key)) << key;
      }
    }

    // One log file of the service whose first lines are the banner.
    const std::vector<std::string> logs = LogFiles(folder.Path());
    ASSERT_EQ(logs.size(), 1u) << argument;
    EXPECT_TRUE(logs[0].ends_with("_ntservice.log")) << logs[0];
    const std::vector<std::string> messages = LogMessages(logs[0]);
    ASSERT_GE(messages.size(), 5u);
    const std::vector<std::string> banner = BannerLines("");
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(messages[i], banner[i]) << "banner line " << i;
    EXPECT_TRUE(messages[4].starts_with("Running on Linux ")) << messages[4];
    EXPECT_TRUE(Contains(messages, "Service stop requested; the schedule has ended."));
    // The service announces its log in the marker file.
    EXPECT_EQ(ReadWholeFile(folder.File("Corvane_Tessary_K27305_Interface.log_handle")).find(logs[0]), 0u);
  }
}

TEST(StartBinary, LevelsAreClampedAndDiagnosticsLogged) {
  TempFolder folder;
  WriteWholeFile(
      folder.File(kConfigFileName),
      ConfigFileWith("<OPTIONS><LOG_VERBOSITY>12</LOG_VERBOSITY><KEEP_LOGS_FOR>3</KEEP_LOGS_FOR>"
                     "</OPTIONS><K27305><NIMBRA_PWD>K27305-AESGCM1:c2VjcmV0</NIMBRA_PWD></K27305>"));
  const ProgramResult result = RunServiceUntilScheduled(folder, "NTSERVICE");
  EXPECT_EQ(result.exit_code, 0) << result.err;

  const std::vector<std::string> logs = LogFiles(folder.Path());
  ASSERT_EQ(logs.size(), 1u);
  const std::vector<std::string> messages = LogMessages(logs[0]);
  const std::string log_text = ReadWholeFile(logs[0]);
  EXPECT_NE(log_text.find("[Log Verbosity is set to 9,"), std::string::npos);
  EXPECT_NE(log_text.find("will be removed after they are older than 7 days."), std::string::npos);
  const std::vector<std::string> expected_lines = {"PATH=" + folder.Path(),
                                                   "COMMAND=NTSERVICE",
                                                   "TASK_VISIBLE=False",
                                                   "TASK_UNATTENTED_APP=True",
                                                   "HELPFILE=" + folder.Path() + "/help/",
                                                   "Configuration Settings :",
                                                   "OPTIONS\\LOG_VERBOSITY : 9",
                                                   "OPTIONS\\KEEP_LOGS_FOR : 7"};
  for (const std::string& line : expected_lines) {
    EXPECT_TRUE(Contains(messages, line)) << line;
  }
  // No secret in the dump, not even a stored form.
  EXPECT_EQ(log_text.find("c2VjcmV0"), std::string::npos);
  EXPECT_EQ(log_text.find("5C81D2A0"), std::string::npos);
}

TEST(StartBinary, UnreadableConfigurationEndsWithTheLoggedBox) {
  struct Case {
    std::string name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"not XML", "this is not a configuration\n"},
      {"wrong root", "<settings><spec version=\"1\"/><data/></settings>"},
      {"wrong version", "<qenconfigurationxml><spec version=\"2\"/><data/></qenconfigurationxml>"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string config_path = folder.File(kConfigFileName);
    WriteWholeFile(config_path, c.content);
    const ProgramResult result = RunProgram(InFolder(folder, kWindowBinary, {"NTSERVICE"}));
    EXPECT_EQ(result.exit_code, 1) << c.name;

    const std::vector<std::string> logs = LogFiles(folder.Path());
    ASSERT_EQ(logs.size(), 1u) << c.name;
    const std::vector<std::string> messages = LogMessages(logs[0]);
    const auto box =
        std::find(messages.begin(), messages.end(),
                  "=============================== SILENT QENMSGBOX ===============================");
    ASSERT_NE(box, messages.end()) << c.name;
    const std::vector<std::string> expected = {
        "PROMPT= Unable to read configuration at " + config_path,
        "BUTTONS= 48",
        "TITLE= Unable to start K27305",
        "ANSWER= OK",
        std::string(77, '='),
    };
    ASSERT_GE(messages.end() - box, 6) << c.name;
    EXPECT_EQ(std::vector<std::string>(box + 1, box + 6), expected) << c.name;
    // Nothing else happens after the box, and the file is left as it was.
    EXPECT_EQ(box + 6, messages.end() - (messages.back().empty() ? 1 : 0)) << c.name;
    EXPECT_EQ(ReadWholeFile(config_path), c.content) << c.name;
  }
}

}  // namespace
}  // namespace k27305::testing
