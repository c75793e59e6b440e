#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "ui/settings_form.h"

class QDialogButtonBox;
class QVBoxLayout;

namespace k27305 {

// What the settings dialogs share: the fields of their form and the button row with the keys "check"
// (apply), "save" (apply and save the configuration), "help" and "close". Applying writes only into the
// configuration store; saving goes through SaveConfiguration, so that its password protection applies.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  void DispatchKey(const QString& key);
  SettingsForm& Form() { return form_; }
  const SettingsForm& Form() const { return form_; }
  // Checks and stores every entry; false when an entry was refused (a box has named it) or storing failed
  // ("Unable to apply settings").
  virtual bool Apply();
  // The keys the dialog writes.
  virtual std::vector<std::string> SettingKeys() const { return form_.Keys(); }

 signals:
  void Applied();

 protected:
  struct Buttons {
    bool save = true;  // a dialog whose changes reach the file only by "Save All Configuration" has none
    QString apply_tip;
    QString save_tip;
    QString help_tip;
  };
  // `name` is the object name, also used in log lines.
  SettingsDialog(QWidget* parent, const char* name, const QString& title, std::string_view help_topic,
                 const Buttons& buttons);

  // The layout above the button row.
  QVBoxLayout* Content() const { return content_; }
  // Shows the stored values; "Failed to refresh UI from CONFIG" when they cannot be shown. Call at the end
  // of the derived constructor.
  void LoadSettings();

  // Shows what the form does not hold (tables, lists); throws when the stored values cannot be shown.
  virtual void LoadMore() {}
  // Checks what the form does not hold, after the form's own checks; false when refused (a box has said why).
  virtual bool CheckMore() { return true; }
  // Stores what the form does not hold, before the form's values; false when refused (a box has said why),
  // and nothing must have changed then.
  virtual bool StoreMore() { return true; }

  void Warn(std::string_view prompt) const;

 private:
  SettingsForm form_;
  QVBoxLayout* content_;
  std::string help_topic_;
};

}  // namespace k27305
