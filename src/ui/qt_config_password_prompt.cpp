/*
 * Shows a masked password dialog when the configuration save asks for one, and wraps that save
 * with a message about its outcome.
 */
#include "ui/qt_config_password_prompt.h"

#include <QInputDialog>
#include <QLineEdit>

#include "log/qen_msg_box_handler.h"

namespace k27305 {

std::optional<std::string> QtConfigPasswordPrompt::AskConfigPassword() {
  bool ok = false;
  const QString password = QInputDialog::getText(
      parent_, QObject::tr("Configuration Password"),
      QObject::tr("The configuration is protected by a password.\nConfiguration &password:"),
      QLineEdit::Password, QString(), &ok);
  // Cancel gives no password, while OK with an empty field gives an empty string, so the caller
  // can tell the two apart.
  if (!ok) return std::nullopt;
  return password.toStdString();
}

bool SaveConfigurationWithMessage(QWidget* parent) {
  QtConfigPasswordPrompt prompt(parent);
  if (SaveConfiguration(prompt)) {
    AppMsgBox().QenMsgBox("Saved successfully", kMbOk | kMbIconInformation);
    return true;
  }
  AppMsgBox().QenMsgBox("Unable to save configuration", kMbOk | kMbIconExclamation);
  return false;
}

}  // namespace k27305
