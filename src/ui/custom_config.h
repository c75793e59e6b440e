#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "source/nimbra_reference.h"
#include "ui/settings_dialog.h"
#include "util/stop_request.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace k27305 {

// The settings of the Nimbra source: address, account, identity service, audit-user form, bench module and
// its people field, proxy, CA bundle, connect-to mapping and the OAuth client. "Test" signs in with the
// values shown and reads the parameter translations off the window thread (it can be cancelled); the
// parameters the platform offers are then listed, by the names a variable's source test holds.
class CustomConfig : public SettingsDialog {
  Q_OBJECT

 public:
  explicit CustomConfig(QWidget* parent = nullptr);
  ~CustomConfig() override;

  // Checks the fields, then signs in and reads the translations; TestFinished tells the outcome.
  void Test();
  // Gives up a running test.
  void CancelTest();
  bool Testing() const { return running_ != nullptr; }

  QPushButton* btnTest() const { return btn_test_; }
  QPushButton* btnCancelTest() const { return btn_cancel_; }
  QLabel* TestStatus() const { return test_status_; }
  QTableView* tblParameters() const { return tbl_parameters_; }
  QLineEdit* txtFind() const { return txt_find_; }

 signals:
  void TestFinished(bool succeeded);

 private:
  struct TestResult {
    bool succeeded = false;
    bool cancelled = false;
    std::string report;
    std::vector<ParameterTranslation> parameters;
  };
  using SourceValues = std::vector<std::pair<std::string, std::string>>;

  QWidget* BuildSettings();
  QWidget* BuildTest();
  // The stored source settings with the entries of the dialog over them; nothing when an entry is refused.
  std::optional<SourceValues> EnteredValues() const;
  static TestResult RunTest(const SourceValues& values, const StopRequest& stop);
  void FinishTest(const TestResult& result);
  void ShowParameters(const std::vector<ParameterTranslation>& parameters);
  void ShowStatus(const QString& text, bool failed);

  QPushButton* btn_test_;
  QPushButton* btn_cancel_;
  QProgressBar* test_progress_;
  QLabel* test_status_;
  QLineEdit* txt_find_;
  QTableView* tbl_parameters_;
  QStandardItemModel* parameters_;
  QSortFilterProxyModel* filtered_;
  // The stop of the running test; shared with its worker, which may outlive the dialog.
  std::shared_ptr<StopRequest> running_;
};

}  // namespace k27305
