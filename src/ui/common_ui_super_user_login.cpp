/*
 * Builds the super-user sign-in dialog: an introduction, a user-name field, a masked password
 * field, a message label and a key button row whose keys go through DispatchKey. Accepting
 * requires a non-blank user name; the password may be empty. After exec returns, the caller reads
 * the answer with TakeCredentials, which gives nothing when the dialog was cancelled and otherwise
 * returns the name and password and then empties the password field.
 */
#include "ui/common_ui_super_user_login.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/app_icons.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"

namespace k27305 {

CommonUISuperUserLogin::CommonUISuperUserLogin(QWidget* parent, int attempt)
    : QDialog(parent),
      txt_user_(new QLineEdit(this)),
      txt_password_(new QLineEdit(this)),
      message_(new QLabel(this)) {
  setObjectName("CommonUISuperUserLogin");
  setWindowTitle(tr("Corvane Tessary Super User"));
  setWindowIcon(AppIcon("htessary"));

  auto* intro = new QLabel(tr("Imports started from this window need the approval of a Corvane Tessary super "
                              "user. Enter the user's name and password."),
                           this);
  intro->setWordWrap(true);
  txt_user_->setObjectName("txtUser");
  txt_user_->setToolTip(tr("The Corvane Tessary user name of a super user (any case)"));
  txt_user_->setMaxLength(50);
  txt_password_->setObjectName("txtPassword");
  txt_password_->setEchoMode(QLineEdit::Password);
  txt_password_->setToolTip(
      tr("The user's Corvane Tessary password; it is checked by the database and never stored"));
  message_->setObjectName("message");
  message_->setStyleSheet("color: #b00020");
  message_->setWordWrap(true);
  // A second or later attempt opens with the refusal already shown; the first keeps the label
  // hidden until accept needs it.
  if (attempt > 1) {
    message_->setText(tr("The user name or password was not accepted. Try again or cancel the import."));
  } else {
    message_->hide();
  }

  auto* form = new QFormLayout;
  form->addRow(tr("&User name:"), txt_user_);
  form->addRow(tr("&Password:"), txt_password_);

  QDialogButtonBox* buttons = KeyButtonRow(
      this,
      {{"wizard", tr("&Sign In"), QDialogButtonBox::AcceptRole,
        tr("Check the credentials and go on with the import (Enter)"), true},
       {"cancel", tr("Cancel"), QDialogButtonBox::RejectRole, tr("Cancel the import (Esc)")},
       {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("Why a super user is asked for (F1)")}},
      [this](const QString& key) { DispatchKey(key); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  setMinimumWidth(400);
}

void CommonUISuperUserLogin::DispatchKey(const QString& key) {
  if (key == "wizard") {
    accept();
  } else if (key == "cancel") {
    reject();
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpSuperUser);
  }
}

void CommonUISuperUserLogin::accept() {
  // A name of spaces alone counts as empty.
  if (txt_user_->text().trimmed().isEmpty()) {
    message_->setText(tr("Enter the user name (User name)."));
    message_->show();
    txt_user_->setFocus();
    return;
  }
  // cancelled_ starts true, so only this path lets TakeCredentials return an answer.
  cancelled_ = false;
  QDialog::accept();
}

void CommonUISuperUserLogin::reject() {
  cancelled_ = true;
  // The typed password does not stay in the field after a cancel.
  txt_password_->clear();
  QDialog::reject();
}

std::optional<SuperUserCredentials> CommonUISuperUserLogin::TakeCredentials() {
  if (cancelled_) return std::nullopt;
  // Leading and trailing spaces of the name are dropped as in accept, so "  ops " becomes "ops";
  // the password is taken exactly as typed.
  SuperUserCredentials credentials{txt_user_->text().trimmed().toStdString(),
                                   txt_password_->text().toStdString()};
  // A second call still returns the name, but with an empty password.
  txt_password_->clear();
  return credentials;
}

}  // namespace k27305
