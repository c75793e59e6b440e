#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "import/import_interaction.h"
#include "import/import_statistics.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/stop_request.h"

namespace k27305 {

class CommonVarGatherer;
class OdbcConnection;

// How an import attempt ended.
enum class ImportOutcome {
  kImported,         // the run ended with "Import was successful."
  kImportFailed,     // the run ended with "Import terminated with error(s)."
  kNothingToImport,  // no variable to import into
  kCancelled,        // a question was cancelled
  kNotSupported,     // the operation does not exist in this mode
  kNotAvailable,     // the output path is not part of this build
  kRefused,          // a check before the run refused (connection, credentials, collector, catalogue, dates)
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::kImported;
  // One line saying why the attempt did not import, for the command line; empty after a good run.
  std::string reason;
  // The counters of the run, when one ran.
  std::optional<ImportStatistics> statistics;

  // Whether nothing went wrong: the run succeeded, or there was nothing to do.
  bool Succeeded() const {
    return outcome == ImportOutcome::kImported || outcome == ImportOutcome::kNothingToImport;
  }
};

// Starts imports: for every variable linked to this interface (ImportAll) or for variables a person picks
// (ImportSelected), in real or test mode. Before a run it connects to the Tessary root schema, checks the
// super-user credentials when configured, checks the collector of this interface, gathers the facilities
// and variables with their last-run and lock dates, and settles the date range. Whatever it asks goes
// through the interaction; message boxes go through AppMsgBox().
class ImportDriver {
 public:
  explicit ImportDriver(ImportInteraction& interaction, const Clock& clock = DefaultClock(),
                        const StopRequest& stop = AppStop());

  ImportResult ImportAll(bool TestMode);
  ImportResult ImportSelected(bool TestMode);

  // The gatherer of the variables to import into when every check passed; nullptr otherwise, with the
  // reason in LastStop().
  std::unique_ptr<CommonVarGatherer> PrepareImport();
  // Sets the window of the gatherer's last-run object; false (reason in LastStop()) when the run must not go
  // on.
  bool ChooseDateRange(CommonVarGatherer& gatherer);
  bool ChooseDateRangeUtc(CommonVarGatherer& gatherer);

  ImportResult RunImport(CommonVarGatherer& gatherer, bool TestMode);
  ImportResult RunImportCSV(CommonVarGatherer& gatherer, bool TestMode);

  // Warns when the collector of this interface links to another program version; never stops an import.
  void ValidateCollectorVersion();

  // Why the last step that answered false or nullptr stopped.
  const ImportResult& LastStop() const { return stop_; }

 private:
  std::optional<ImportResult> CheckSuperUserCredentials(OdbcConnection& root);
  std::optional<ImportResult> ReadCollector(CommonVarGatherer& gatherer, OdbcConnection& root);
  std::optional<ImportResult> ReadCatalogue(CommonVarGatherer& gatherer, OdbcConnection& root);
  std::unique_ptr<CommonVarGatherer> PickedGatherer(const CommonVarGatherer& all);
  bool TakeFixedDates(CommonVarGatherer& gatherer);
  bool AskForDates(CommonVarGatherer& gatherer, const DateRangeQuestion& question);
  bool SetWindow(CommonVarGatherer& gatherer, DateTime start, DateTime end);
  ImportResult RunPrepared(CommonVarGatherer& gatherer, bool TestMode);
  bool Stop(ImportOutcome outcome, std::string reason);

  ImportInteraction& interaction_;
  const Clock& clock_;
  const StopRequest& stop_request_;
  ImportResult stop_;
};

// Compares the collector's program version with this program's ("8.0.2"). When the collector's version is
// not empty and differs, logs a warning and shows the "Version Validation Failed" box; answers whether the
// versions agree (an empty version counts as agreeing).
bool CheckVersion(std::string_view collector_version);

// The configured interface id ("CORVANETESSARY\G2_SERVER_INTERFACE_ID") as a whole number; 0 when the
// setting is not one.
std::int32_t ConfiguredInterfaceId();

// A date-time as the program shows it by default: "M/d/yyyy h:nn:ss AM/PM", the date alone at midnight.
std::string DefaultDateTimeText(DateTime value);

}  // namespace k27305
