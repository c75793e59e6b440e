#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableView;

namespace k27305 {

class LastRunTableModel;

// Shows, for each facility of Corvane Tessary, where the unattended imports of this interface's collector
// continue (its stored last-run date) and its lock date, with who stored the date from where. The dates are
// read off the window thread. Buttons by key: "refresh" reads them again, "help", "close".
class CommonLastRunViewer : public QDialog {
  Q_OBJECT

 public:
  explicit CommonLastRunViewer(QWidget* parent = nullptr);

  void DispatchKey(const QString& key);
  bool Loading() const { return loading_; }

  QTableView* lvLastRun() const { return lv_last_run_; }
  LastRunTableModel* Rows() const { return rows_; }
  QLabel* Status() const { return status_; }

 signals:
  // The dates have been read, or could not be.
  void LoadFinished(bool succeeded);

 private:
  struct LoadResult;

  void Refresh();
  void FinishLoad(const LoadResult& result);

  bool loading_ = false;
  LastRunTableModel* rows_;
  QTableView* lv_last_run_;
  QLabel* status_;
  QPushButton* refresh_ = nullptr;
};

}  // namespace k27305
