#pragma once

#include <QDialog>
#include <optional>

#include "import/import_interaction.h"

class QLabel;
class QLineEdit;

namespace k27305 {

// Asks for the name and password of a Corvane Tessary super user before an interactive import. The password
// field is masked; the database checks the answer.
class CommonUISuperUserLogin : public QDialog {
  Q_OBJECT

 public:
  // `attempt` counts from 1; a later attempt says that the previous answer was not accepted.
  explicit CommonUISuperUserLogin(QWidget* parent = nullptr, int attempt = 1);

  bool Cancelled() const { return cancelled_; }
  // The answer after the window was accepted; the password field is emptied by taking it.
  std::optional<SuperUserCredentials> TakeCredentials();

  QLineEdit* txtUser() const { return txt_user_; }
  QLineEdit* txtPassword() const { return txt_password_; }
  void DispatchKey(const QString& key);

  void accept() override;
  void reject() override;

 private:
  bool cancelled_ = true;
  QLineEdit* txt_user_;
  QLineEdit* txt_password_;
  QLabel* message_;
};

}  // namespace k27305
