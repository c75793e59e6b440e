#pragma once

#include <QPointer>
#include <QWidget>

#include "import/import_interaction.h"
#include "util/clock.h"
#include "util/stop_request.h"

namespace k27305 {

// Answers an import's questions with the window's dialogs. The import runs on a worker thread: what needs the
// database (the variable details, the collector's time-zone name) is read there, then the dialog is shown on
// the window thread while the worker waits. Once a stop is requested every question is answered with
// "cancelled".
class WindowImportInteraction final : public ImportInteraction {
 public:
  WindowImportInteraction(QWidget* window, const StopRequest& stop, const Clock& clock = DefaultClock());

  std::optional<SuperUserCredentials> AskSuperUserCredentials(int attempt) override;
  VariablePick PickVariables(const CommonVarGatherer& gatherer) override;
  VariablePick PickCsvVariables(const CommonVarGathererCSV& gatherer) override;
  std::optional<ImportDateRange> PickDateRange(const DateRangeQuestion& question) override;

 private:
  QPointer<QWidget> window_;
  const StopRequest& stop_;
  const Clock& clock_;
};

}  // namespace k27305
