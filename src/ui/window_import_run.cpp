/*
 * Runs one import on a std::thread owned by WindowImportRun and reports to the window through
 * queued calls. Start clears the shared StopRequest and the record counts, installs this object as
 * the import progress sink and starts the worker. The worker builds a WindowImportInteraction and
 * the CSV or database driver, then queues Ended, which joins the thread, removes the sink and
 * emits Finished. Progress callbacks arrive on the worker and are sent on as signals from this
 * object's thread.
 */
#include "ui/window_import_run.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <exception>

#include "import/csv_import_driver.h"
#include "import/import_driver.h"
#include "import/run_record.h"
#include "log/log_activity.h"
#include "ui/qt_text.h"
#include "ui/window_import_interaction.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

ImportResult RunDriver(ImportInteraction& interaction, WindowImportRun::Variables variables, bool test_mode,
                       const Clock& clock, const StopRequest& stop) {
  const bool selected = variables == WindowImportRun::Variables::kSelected;
  RunRecorder recorder(kFrontEndWindow, test_mode, clock);
  ImportResult result;
  // The CSV flag picks the driver. Either one runs every variable or only the selected ones, and
  // the recorder is given the result.
  if (AppFlags().CsvInputMode) {
    CsvImportDriver driver(interaction, clock, stop);
    result = selected ? driver.ImportSelectedFromCSV(test_mode) : driver.ImportAllFromCSV(test_mode);
  } else {
    ImportDriver driver(interaction, clock, stop);
    result = selected ? driver.ImportSelected(test_mode) : driver.ImportAll(test_mode);
  }
  recorder.Finish(result);
  return result;
}

}  // namespace

WindowImportRun::WindowImportRun(QWidget* window, StopRequest& stop, const Clock& clock)
    : QObject(window), window_(window), stop_(stop), clock_(clock) {}

// Destroying the object while an import runs asks the worker to stop, then waits until the queued
// Ended has joined the thread, before the members it uses go away.
WindowImportRun::~WindowImportRun() {
  if (!Running()) return;
  RequestStop();
  WaitForEnd();
}

bool WindowImportRun::Start(Variables variables, bool test_mode) {
  if (Running()) return false;
  // The same StopRequest is reused for every run, so a stop left from the previous run is cleared
  // first.
  stop_.Reset();
  walked_ = 0;
  read_ = 0;
  // The sink is installed before the thread starts, so even the first progress report reaches this
  // object.
  SetImportProgressSink(this);
  worker_ = std::thread([this, variables, test_mode] {
    bool succeeded = false;
    try {
      WindowImportInteraction interaction(window_, stop_, clock_);
      succeeded = RunDriver(interaction, variables, test_mode, clock_, stop_).Succeeded();
    } catch (const std::exception& error) {
      LogActivity(std::string("The import ended with an error: ") + error.what(), 0);
    }
    // Queued so that Ended runs on this object's thread; joining happens there, because a thread
    // cannot join itself.
    QMetaObject::invokeMethod(
        this, [this, succeeded] { Ended(succeeded); }, Qt::QueuedConnection);
  });
  emit Started();
  return true;
}

void WindowImportRun::RequestStop() {
  if (Running()) stop_.Request();
}

void WindowImportRun::WaitForEnd() {
  QEventLoop loop;
  // loop.exec processes the queued Ended, whose Finished quits the loop. When nothing is running
  // the loop is skipped.
  connect(this, &WindowImportRun::Finished, &loop, &QEventLoop::quit);
  if (Running()) loop.exec();
}

void WindowImportRun::Ended(bool succeeded) {
  if (worker_.joinable()) worker_.join();
  SetImportProgressSink(nullptr);
  emit Finished(succeeded);
}

void WindowImportRun::FacilityStarted(int number, int count, std::string_view facility) {
  walked_ = 0;
  read_ = 0;
  emit FacilityProgress(number, count, ToQString(facility));
}

// Called for every record: only the latest count is handed over, at most one update waiting at a time.
void WindowImportRun::RecordsWalked(int walked, int read) {
  walked_ = walked;
  read_ = read;
  // exchange returns the previous flag. While one update is queued, later calls only overwrite
  // walked_ and read_, and the queued call sends the newest values; 500 records arriving before
  // the window processes events give one RecordProgress.
  if (record_update_posted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The flag is cleared before the counts are read, so a record arriving meanwhile posts a
        // fresh update instead of being dropped.
        record_update_posted_ = false;
        emit RecordProgress(walked_, read_);
      },
      Qt::QueuedConnection);
}

}  // namespace k27305
