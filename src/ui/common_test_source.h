#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "import/source_read_test.h"
#include "util/clock.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace k27305 {

class SourceRecordModel;

// The source read test: signs in to Nimbra and reads the measurements of a chosen period for every variable
// linked to the collector or for chosen ones, exactly as an import would, and shows the records in a table
// without writing anything. The read runs off the window thread with its progress shown; Stop ends it at
// once. Buttons by key: "read", "stop", "choose" (pick the variables), "help", "close".
class CommonTestSource : public QDialog {
  Q_OBJECT

 public:
  explicit CommonTestSource(QWidget* parent = nullptr, const Clock& clock = DefaultClock());
  ~CommonTestSource() override;

  void DispatchKey(const QString& key);
  // Puts the range of a relative entry into the two editors; an entry that is not offered changes nothing.
  void ChooseRelativeRange(const QString& entry);
  bool Reading() const { return control_ != nullptr; }
  // The variables chosen with "choose"; none until some were chosen.
  const std::optional<SourceTestVariables>& ChosenVariables() const { return chosen_; }

  QComboBox* cboRelDateSetting() const { return cbo_rel_date_setting_; }
  QDateTimeEdit* dtStart() const { return dt_start_; }
  QDateTimeEdit* dtEnd() const { return dt_end_; }
  QRadioButton* optAll() const { return opt_all_; }
  QRadioButton* optChosen() const { return opt_chosen_; }
  QTableView* lvRecords() const { return lv_records_; }
  SourceRecordModel* Records() const { return records_; }
  QLabel* Status() const { return status_; }
  QProgressBar* Progress() const { return progress_; }

  // A running read is stopped; the window closes at once.
  void reject() override;

 signals:
  // `outcome` is a SourceTestResult::Outcome.
  void ReadFinished(int outcome);
  // The variables offered by "choose" have been read (or could not be).
  void VariablesLoaded(bool succeeded);

 private:
  struct ReadDone;
  struct PickerData;

  void StartRead();
  void FinishRead(const ReadDone& done);
  void LoadVariablesForPicker();
  void PickVariables(const PickerData& data);
  void ShowProgress();
  void UpdateButtons();
  void ShowChosen();

  const Clock& clock_;
  std::shared_ptr<SourceReadControl> control_;  // of the running read
  bool loading_variables_ = false;
  std::optional<SourceTestVariables> chosen_;
  QComboBox* cbo_rel_date_setting_;
  QDateTimeEdit* dt_start_;
  QDateTimeEdit* dt_end_;
  QRadioButton* opt_all_;
  QRadioButton* opt_chosen_;
  QLabel* chosen_text_;
  SourceRecordModel* records_;
  QSortFilterProxyModel* sorted_;
  QTableView* lv_records_;
  QLabel* status_;
  QProgressBar* progress_;
  QTimer* progress_timer_;
  QPushButton* read_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* choose_;
};

}  // namespace k27305
