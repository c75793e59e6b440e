#pragma once

#include <QString>
#include <optional>
#include <string>

#include "target/root_connect.h"
#include "ui/settings_dialog.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace k27305 {

class ListTextField;

// How the interface reaches the Corvane Tessary database: database type, ODBC driver (the installed drivers
// are offered), data source, customisations, timeouts and the password of the database users. The password
// goes to the protected password file, never into the configuration, and is never shown; an empty field
// keeps the stored one. "Test" opens the root connection with the values shown, off the window thread.
class CommonConfigConnection : public SettingsDialog {
  Q_OBJECT

 public:
  explicit CommonConfigConnection(QWidget* parent = nullptr);

  // Checks the fields and opens a connection with them; TestFinished tells the outcome.
  void Test();
  bool Testing() const { return testing_; }

  QLineEdit* txtPassword() const { return txt_password_; }
  QPushButton* btnTest() const { return btn_test_; }
  QLabel* TestStatus() const { return test_status_; }
  ListTextField& Driver() const { return *driver_; }

 signals:
  void TestFinished(bool connected);
  void DriversListed();

 protected:
  void LoadMore() override;
  bool StoreMore() override;

 private:
  QWidget* BuildPasswordRow();
  void ListDrivers();
  // The settings the fields hold; nothing when one is refused (a box has said which).
  std::optional<RootConnectionSettings> EnteredSettings() const;
  void FinishTest(const RootConnectResult& result);
  void ShowStatus(const QString& text, bool failed);

  ListTextField* driver_ = nullptr;
  QLineEdit* txt_password_;
  QLabel* password_file_;
  QPushButton* btn_test_;
  QLabel* test_status_;
  QProgressBar* test_progress_;
  bool testing_ = false;
};

// The password file the dialog writes: "hnsp.axv" in the program folder.
std::string ProgramPasswordFile();

}  // namespace k27305
