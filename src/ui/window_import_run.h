#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <thread>

#include "import/import_progress.h"
#include "util/clock.h"
#include "util/stop_request.h"

namespace k27305 {

// One import started from the window, run by the import driver on a worker thread so that the window keeps
// answering. Its questions are asked with the window's dialogs (WindowImportInteraction), its activity lines
// reach the list through the activity sink, and its progress arrives as signals on the window thread.
class WindowImportRun : public QObject, public ImportProgressSink {
  Q_OBJECT

 public:
  enum class Variables { kAll, kSelected };

  WindowImportRun(QWidget* window, StopRequest& stop, const Clock& clock = DefaultClock());
  // Requests the stop and waits for the worker, letting the window thread answer its questions meanwhile.
  ~WindowImportRun() override;

  // Starts an import of all or of picked variables (from the CSV variable file in CSV input mode). False when
  // one is running already.
  bool Start(Variables variables, bool test_mode);
  bool Running() const { return worker_.joinable(); }
  // Asks the running import to stop after its current write; the facility it works on keeps its last-run
  // date.
  void RequestStop();
  bool StopRequested() const { return stop_.Requested(); }
  // Lets the window thread run until the worker has ended.
  void WaitForEnd();

  void FacilityStarted(int number, int count, std::string_view facility) override;
  void RecordsWalked(int walked, int read) override;

 signals:
  void Started();
  // `succeeded`: the run succeeded or there was nothing to import.
  void Finished(bool succeeded);
  void FacilityProgress(int number, int count, const QString& facility);
  void RecordProgress(int walked, int read);

 private:
  void Ended(bool succeeded);

  QPointer<QWidget> window_;
  StopRequest& stop_;
  const Clock& clock_;
  std::thread worker_;
  std::atomic<int> walked_{0};
  std::atomic<int> read_{0};
  std::atomic<bool> record_update_posted_{false};
};

}  // namespace k27305
