/*
 * Builds the frame every settings dialog shares: a content layout that a derived dialog fills, and
 * a button row whose keys go through DispatchKey. Apply runs the form's checks first, then the
 * derived dialog's CheckMore and StoreMore, and only after all three pass does it write the form's
 * pairs into the configuration. A refusal at any stage therefore leaves the form's values
 * unstored. After a successful apply the dialog reloads from the configuration and emits Applied,
 * and Save writes the file only when Apply succeeded.
 */
#include "ui/settings_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <exception>

#include "config/app_config.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "ui/app_icons.h"
#include "ui/dialog_buttons.h"
#include "ui/help_window.h"
#include "ui/qt_config_password_prompt.h"
#include "ui/qt_text.h"

namespace k27305 {

// content_ is created without a parent and is placed in the outer layout at the end. help_topic_
// copies the view into a string, so the caller's text need not outlive the dialog.
SettingsDialog::SettingsDialog(QWidget* parent, const char* name, const QString& title,
                               std::string_view help_topic, const Buttons& buttons)
    : QDialog(parent), content_(new QVBoxLayout), help_topic_(help_topic) {
  setObjectName(name);
  setWindowTitle(title);
  setWindowIcon(AppIcon("htessary"));

  // The fifth entry is true for "check" only when the dialog has no save key, and it is always
  // true for "save", so exactly one of the two carries that flag. The help and close keys leave it
  // out.
  std::vector<KeyButton> keys = {
      {"check", tr("&Apply"), QDialogButtonBox::ActionRole,
       buttons.apply_tip.isEmpty()
           ? tr("Check the fields and take them over without saving the configuration")
           : buttons.apply_tip,
       !buttons.save}};
  if (buttons.save) {
    keys.push_back({"save", tr("&Save"), QDialogButtonBox::ActionRole,
                    buttons.save_tip.isEmpty() ? tr("Apply, then save the configuration file (Enter)")
                                               : buttons.save_tip,
                    true});
  }
  keys.push_back({"help", tr("&Help"), QDialogButtonBox::HelpRole,
                  buttons.help_tip.isEmpty() ? tr("What these settings mean (F1)") : buttons.help_tip});
  keys.push_back({"close", tr("&Close"), QDialogButtonBox::RejectRole, tr("Close without applying (Esc)")});
  // The key strings given here must match the ones DispatchKey compares against, or a button does
  // nothing.
  QDialogButtonBox* row = KeyButtonRow(this, keys, [this](const QString& key) { DispatchKey(key); });

  auto* layout = new QVBoxLayout(this);
  // Stretch factor 1 gives the content all spare height, so the button row keeps its natural size
  // at the bottom.
  layout->addLayout(content_, 1);
  layout->addWidget(row);
}

void SettingsDialog::DispatchKey(const QString& key) {
  if (key == "check") {
    Apply();
  } else if (key == "save") {
    // Save is skipped when Apply refused an entry or failed, so the file only receives values that
    // passed the checks.
    if (Apply()) SaveConfigurationWithMessage(this);
  } else if (key == "help") {
    ShowHelpTopic(this, help_topic_);
  } else if (key == "close") {
    reject();
  }
}

void SettingsDialog::Warn(std::string_view prompt) const {
  AppMsgBox().QenMsgBox(prompt, kMbOk | kMbIconExclamation);
}

// On a failure, fields that loaded before the throw keep their new values, and the error is logged
// under the object name.
void SettingsDialog::LoadSettings() {
  try {
    form_.Load(AppConfig());
    LoadMore();
  } catch (const std::exception& error) {
    LogActivity("Loading the settings failed in " + ToStdString(objectName()) + ": " + error.what(), 0);
    Warn("Failed to refresh UI from CONFIG");
  }
}

bool SettingsDialog::Apply() {
  try {
    // The || chain short-circuits: CheckMore runs only when the form's checks passed, and
    // StoreMore only when CheckMore passed. The derived dialog therefore stores nothing after a
    // refused form entry.
    const std::optional<SettingsForm::Writes> writes = form_.Check();
    if (!writes || !CheckMore() || !StoreMore()) return false;
    SettingsForm::Store(*writes, AppConfig());
  } catch (const std::exception& error) {
    LogActivity("Apply failed in " + ToStdString(objectName()) + ": " + error.what(), 1);
    Warn("Unable to apply settings");
    return false;
  }
  // Shows what was stored: numbers brought into their range, secret fields empty again.
  LoadSettings();
  // Applied is emitted after the reload, so listeners see the values as stored.
  emit Applied();
  return true;
}

}  // namespace k27305
