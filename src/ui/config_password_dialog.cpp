/*
 * Builds the dialog that changes the configuration password: three masked fields for the current,
 * the new and the repeated password, and a key button row. Accepting hands the three texts to
 * ChangeConfigPassword, which either returns a refusal message, shown in a message box while the
 * dialog stays open, or takes the change, after which the fields are emptied, an activity line is
 * logged and the dialog closes. Rejecting empties the fields through the rejected signal.
 */
#include "ui/config_password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/app_config.h"
#include "config/save_configuration.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "ui/app_icons.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"

namespace k27305 {
namespace {

QLineEdit* PasswordEdit(QWidget* parent, const char* name, const QString& tooltip) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setToolTip(tooltip);
  return edit;
}

}  // namespace

ConfigPasswordDialog::ConfigPasswordDialog(QWidget* parent)
    : QDialog(parent),
      txt_current_(PasswordEdit(this, "txtCurrent", tr("The configuration password in force now"))),
      txt_new_(PasswordEdit(this, "txtNew", tr("At least 5 characters"))),
      txt_confirm_(PasswordEdit(this, "txtConfirm", tr("The new password once more"))) {
  setObjectName("ConfigPasswordDialog");
  setWindowTitle(tr("Change Configuration Password"));
  setWindowIcon(AppIcon("htessary"));
  auto* intro = new QLabel(tr("The configuration password is asked for before every save when the "
                              "configuration is password-protected. The new password takes effect with the "
                              "next save."),
                           this);
  intro->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(tr("C&urrent password:"), txt_current_);
  form->addRow(tr("&New password:"), txt_new_);
  form->addRow(tr("&Repeat the new password:"), txt_confirm_);
  QDialogButtonBox* buttons = KeyButtonRow(
      this,
      {{"check", tr("C&hange"), QDialogButtonBox::AcceptRole, tr("Change the password (Enter)"), true},
       {"cancel", tr("Cancel"), QDialogButtonBox::RejectRole, tr("Keep the password (Esc)")},
       {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("How the configuration is protected (F1)")}},
      [this](const QString& key) {
        // Unknown keys do nothing; the three keys differ, so at most one branch runs.
        if (key == "check") accept();
        if (key == "cancel") reject();
        if (key == "help") ShowHelpTopic(this, kHelpAdvancedSettings);
      });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(420);
  // Covers every way of rejecting, Esc and the window's close button included, not only Cancel.
  connect(this, &QDialog::rejected, this, &ConfigPasswordDialog::Clear);
}

void ConfigPasswordDialog::accept() {
  const std::optional<std::string> refused =
      ChangeConfigPassword(AppConfig(), ToStdString(txt_current_->text()), ToStdString(txt_new_->text()),
                           ToStdString(txt_confirm_->text()));
  // The fields keep their text so the person can correct one value and try again.
  if (refused) {
    AppMsgBox().QenMsgBox(*refused, kMbOk | kMbIconExclamation, std::string(kChangePasswordTitle));
    return;
  }
  // The fields are emptied before the dialog closes, so no password remains in the widgets.
  Clear();
  LogActivity("The configuration password was changed; it is saved with the next save.", 0);
  QDialog::accept();
}

void ConfigPasswordDialog::Clear() {
  for (QLineEdit* edit : {txt_current_, txt_new_, txt_confirm_}) edit->clear();
}

}  // namespace k27305
