#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace k27305 {

// Chooses the collector this interface imports for among the collectors of its product in Corvane Tessary
// and stores its id under "CORVANETESSARY\G2_SERVER_INTERFACE_ID". The list is read off the window thread;
// buttons by key: "check" applies, "save" applies and saves the configuration, "help", "close".
class CommonConfigCollector : public QDialog {
  Q_OBJECT

 public:
  explicit CommonConfigCollector(QWidget* parent = nullptr);

  // Whether the list has been read (or failed to be read).
  bool Loaded() const { return loaded_; }
  void DispatchKey(const QString& key);
  // Starts the collector program of "COLLECTOR_OPTIONS\COLLECTOR_ID".
  void LaunchCollector();

  QComboBox* dbCollector() const { return db_collector_; }
  QGroupBox* Frame1() const { return frame1_; }

 signals:
  void LoadFinished();

 private:
  struct LoadResult;

  void StartLoad();
  void FinishLoad(const LoadResult& result);
  bool Apply();

  bool loaded_ = false;
  QComboBox* db_collector_;
  // The version of each real entry of the list, in list order.
  std::vector<std::string> versions_;
  QLabel* status_;
  QGroupBox* frame1_;
  QPushButton* btn_launch_;
  QPushButton* check_;
  QPushButton* save_;
};

// The path of the collector program with the id `collector_id`: program folder + "/collector/q" + id. None
// when the id is not a plain name (letters, digits and "_"), so it cannot point out of that folder.
std::optional<std::string> CollectorProgramPath(const std::string& program_folder,
                                                const std::string& collector_id);

}  // namespace k27305
