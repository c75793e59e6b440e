// Every setting can be changed in a window, and the Configuration menu opens the settings windows.

#include <QAction>
#include <QDialog>
#include <set>

#include "config/secrets.h"
#include "settings_dialog_fixture.h"
#include "target/database_password.h"
#include "ui/common_config_advanced.h"
#include "ui/common_config_ai_mapping.h"
#include "ui/common_config_connection.h"
#include "ui/common_config_nt_svc.h"
#include "ui/common_config_units.h"
#include "ui/common_ui.h"
#include "ui/custom_config.h"

namespace k27305::testing {
namespace {

using SettingsCoverage = SettingsDialogTest;

// Keys with sub-keys only group their children.
bool IsGroup(const std::string& key, const std::vector<std::string>& keys) {
  // The backslash keeps "A\B" from counting as a child of "A\BC"'s sibling "A\B" or of "A\BC".
  const std::string prefix = key + "\\";
  for (const std::string& other : keys) {
    if (other.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST_F(SettingsCoverage, EverySettingHasAWindowThatWritesIt) {
  std::set<std::string> written;
  // Collects the keys each dialog reports it writes into one set across all six dialogs.
  const auto add = [&](const SettingsDialog& dialog) {
    for (const std::string& key : dialog.SettingKeys()) written.insert(key);
  };
  // Boxes are recorded before any dialog is built, so a box raised during construction is not
  // shown.
  ScriptedBoxes boxes;
  // Each dialog is a temporary: its keys are copied out by add before it is destroyed.
  add(CommonConfigNTSvc());
  add(CommonConfigConnection());
  add(CustomConfig());
  add(CommonConfigAdvanced());
  add(CommonConfigUnits());
  add(CommonConfigAIMapping());

  const std::vector<std::string> keys = defaults_.Keys();
  std::vector<std::string> without_window;
  for (const std::string& key : keys) {
    // Only leaf keys count; a key that has sub-keys is a group and is skipped.
    if (!IsGroup(key, keys) && written.count(key) == 0) without_window.push_back(key);
  }
  // The collector dialog, the change-password dialog and the connection dialog's password file take these.
  EXPECT_EQ(without_window, (std::vector<std::string>{"OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD",
                                                      std::string(kDefaultDatabasePasswordKey),
                                                      "CORVANETESSARY\\G2_SERVER_INTERFACE_ID"}));
  // Every key a dialog writes must already exist in the configuration, so no dialog writes a key
  // outside the tree.
  for (const std::string& key : written) EXPECT_TRUE(AppConfig().ItemExists(key)) << key;
}

TEST_F(SettingsCoverage, ConfigurationMenuOpensTheSettingsWindows) {
  struct Case {
    const char* item;
    const char* window;
  };
  const Case cases[] = {{"mnuCorvaneSettings", "CommonConfigConnection"},
                        {"mnuSourceSettings", "CustomConfig"},
                        {"mnuNtConfig", "CommonConfigNTSvc"},
                        {"mnuCorvaneOptions", "CommonConfigAdvanced"}};
  ScriptedBoxes boxes;
  CommonUI window;
  for (const Case& c : cases) {
    std::string opened;
    // The handler records the name of the dialog it is handed and rejects it, so triggering the
    // menu item does not wait for a user.
    const auto answer = ModalAnswer::For<QDialog>([&](QDialog& dialog) {
      opened = dialog.objectName().toStdString();
      dialog.reject();
    });
    window.findChild<QAction*>(c.item)->trigger();
    // Answered confirms that a modal dialog actually opened for this item.
    EXPECT_TRUE(answer->Answered()) << c.item;
    EXPECT_EQ(opened, c.window) << c.item;
  }
  // Opening the windows from the menu raises no box.
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SettingsCoverage, AdvancedDialogOpensTheTableDialogs) {
  struct Case {
    // A pointer to the advanced dialog's method, so one loop opens each table dialog.
    void (CommonConfigAdvanced::*open)();
    const char* window;
  };
  const Case cases[] = {{&CommonConfigAdvanced::OpenUnitConversion, "CommonConfigUnits"},
                        {&CommonConfigAdvanced::OpenAiMapping, "CommonConfigAIMapping"},
                        {&CommonConfigAdvanced::ChangeConfigPassword, "ConfigPasswordDialog"}};
  ScriptedBoxes boxes;
  CommonConfigAdvanced advanced;
  for (const Case& c : cases) {
    std::string opened;
    const auto answer = ModalAnswer::For<QDialog>([&](QDialog& dialog) {
      opened = dialog.objectName().toStdString();
      dialog.reject();
    });
    (advanced.*c.open)();
    EXPECT_EQ(opened, c.window);
  }
}

}  // namespace
}  // namespace k27305::testing
