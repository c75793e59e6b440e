#pragma once

#include <QDialog>

class QLineEdit;

namespace k27305 {

// Changes the configuration password: the current one, then the new one twice. A refused change says why
// under "Unable to change password" and leaves the dialog open. The new password is kept as a hash in the
// configuration and reaches the file with the next save.
class ConfigPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ConfigPasswordDialog(QWidget* parent = nullptr);

  void accept() override;

  QLineEdit* txtCurrent() const { return txt_current_; }
  QLineEdit* txtNew() const { return txt_new_; }
  QLineEdit* txtConfirm() const { return txt_confirm_; }

 private:
  void Clear();

  QLineEdit* txt_current_;
  QLineEdit* txt_new_;
  QLineEdit* txt_confirm_;
};

}  // namespace k27305
