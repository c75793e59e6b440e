#pragma once
// What the settings dialogs' tests share: a configuration that each test gets back as it found it, boxes that
// are recorded instead of shown, and typing an entry into a field of any kind.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "log/app_log.h"
#include "odbc/column_values.h"
#include "start/configuration_keys.h"
#include "support/program_setup.h"
#include "support/qt_test_support.h"
#include "support/scripted_boxes.h"
#include "support/temp_folder.h"
#include "ui/qt_text.h"
#include "ui/settings_dialog.h"
#include "util/process_flags.h"

namespace k27305::testing {

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    DefineProgramConfiguration();
    for (const std::string& key : AppConfig().Keys()) saved_.emplace_back(key, AppConfig().item(key));
    // Every setting of the program at its default, whatever the tests before left.
    DefineConfigurationTree(defaults_, DefaultClock());
    for (const std::string& key : defaults_.Keys()) AppConfig().item(key, defaults_.item(key));
    UseLog(folder_.Path(), 0);
    AppFlags().CsvInputMode = false;
    AppConfig().path(folder_.File("Corvane_Tessary_K27305_Interface.xml"));
    AppConfig().item("OPTIONS\\PASSWORD_PROTECT_CONFIG", "NO");
    // The one setting without a usable default that a dialog insists on.
    AppConfig().item("K27305\\NIMBRA_USERNAME", "lab.user@acme.test");
    AppMsgBox().SilentOperation(false);
  }
  void TearDown() override {
    for (const auto& [key, value] : saved_) AppConfig().item(key, value);
    AppFlags() = ProcessFlags{};
    AppLog().closeLog();
    AppLog().Enabled(false);
  }

  // One entry typed into a field: "on"/"off" for a switch, a choice's caption, "yyyy-mm-dd hh:mm:ss" for a
  // date, text otherwise.
  static void Enter(SettingsDialog& dialog, const std::string& key, const std::string& input) {
    SettingField* field = dialog.Form().Field(key);
    ASSERT_NE(field, nullptr) << key;
    if (auto* on_off = dynamic_cast<SwitchField*>(field)) {
      on_off->Box()->setChecked(input == "on");
    } else if (auto* choice = dynamic_cast<ChoiceField*>(field)) {
      const int index = choice->Combo()->findText(ToQString(input));
      ASSERT_GE(index, 0) << key << " has no choice " << input;
      choice->Combo()->setCurrentIndex(index);
    } else if (auto* date = dynamic_cast<DateField*>(field)) {
      date->Edit()->setDateTime(ToWallClock(ParseDateText(input).value()));
    } else if (auto* number = dynamic_cast<NumberField*>(field)) {
      number->Edit()->setText(ToQString(input));
    } else if (auto* secret = dynamic_cast<SecretField*>(field)) {
      secret->Edit()->setText(ToQString(input));
    } else if (auto* text = dynamic_cast<TextField*>(field)) {
      text->Edit()->setText(ToQString(input));
    } else {
      FAIL() << key << " is a field of an unknown kind";
    }
  }

  // A field, what is typed into it, and what applying makes of it: the stored text, or the box that names
  // the field (nothing is stored then).
  struct FieldCase {
    const char* key;
    const char* input;
    const char* stored;   // nullptr when the entry is refused
    const char* message;  // the whole box text when refused
  };

  // Each case in a dialog of its own, applied with "check".
  template <typename Dialog>
  void CheckCases(const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
      const std::string before = AppConfig().item(c.key);
      ScriptedBoxes boxes;
      Dialog dialog;
      Enter(dialog, c.key, c.input);
      dialog.DispatchKey("check");
      const std::vector<RecordedBox> shown = boxes.Boxes();
      const std::string label = std::string(c.key) + " = '" + c.input + "'";
      if (c.stored != nullptr) {
        EXPECT_TRUE(shown.empty()) << label << ": " << (shown.empty() ? "" : shown.front().prompt);
        EXPECT_EQ(AppConfig().item(c.key), c.stored) << label;
      } else {
        ASSERT_EQ(shown.size(), 1u) << label;
        EXPECT_EQ(shown.front().title, "Validation failed") << label;
        EXPECT_EQ(shown.front().prompt, c.message) << label;
        EXPECT_EQ(AppConfig().item(c.key), before) << label;
      }
      AppConfig().item(c.key, before);
    }
  }

  TempFolder folder_{"k27305-settings"};
  // The program's configuration tree with its defaults.
  QENConfiguration defaults_;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace k27305::testing
