/*
 * Runs the import with writers that store nothing and compares what it would leave with what the
 * database holds. Reconcile keeps Tessary connections read-only for its lifetime and gathers the
 * collector's variables, or one facility's. It reads each facility's real lock date, then gives
 * the run a window whose lock dates are all at kFirstYear. The import fills an ExpectedSlots map,
 * and for each facility that imported, CompareFacility reads the stored slots and tallies every
 * outcome. Non-equal slots are kept for the CSV, and summary lines and totals are built from the
 * finished report.
 */
#include "import/reconcile_run.h"

#include <memory>
#include <ostream>

#include "config/app_config.h"
#include "csv/csv_output_file.h"
#include "import/common_import.h"
#include "import/common_last_run.h"
#include "import/common_rivn_navigator.h"
#include "import/import_driver.h"
#include "log/log_activity.h"
#include "odbc/odbc_connection.h"
#include "target/common_var_gatherer.h"
#include "target/facility_connection.h"
#include "target/root_connect.h"
#include "target/tessary_connection.h"
#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kTimeFormat = "mm/dd/yyyy HH:nn:ss";

// Opens every Tessary connection of the process read-only while it lives.
class ReadOnlyConnections {
 public:
  // The previous flag is saved and the destructor restores it, so every return from Reconcile
  // leaves the process as it was; copying is deleted so the saved value is restored once.
  ReadOnlyConnections() : before_(AppTessary().read_only) { AppTessary().read_only = true; }
  ~ReadOnlyConnections() { AppTessary().read_only = before_; }
  ReadOnlyConnections(const ReadOnlyConnections&) = delete;
  ReadOnlyConnections& operator=(const ReadOnlyConnections&) = delete;

 private:
  bool before_;
};

// The collector's variables, of one facility when asked; nullptr with the reason in `failure`.
std::unique_ptr<CommonVarGatherer> GatherVariables(const ReconcileRequest& request, const Clock& clock,
                                                   std::string& failure) {
  OdbcConnection root;
  const RootConnectResult connected = ConnectToRoot(root);
  if (!connected.Connected()) {
    // When the connect gives no error text, the message blames the connection settings instead.
    failure = "cannot connect to Corvane Tessary" +
              (connected.error_text.empty() ? std::string(" (the connection settings are not valid)")
                                            : ": " + connected.error_text);
    return nullptr;
  }
  const std::int32_t interface_id = ConfiguredInterfaceId();
  auto all = std::make_unique<CommonVarGatherer>();
  if (!all->ReadAboutCollector(interface_id, root, clock)) {
    failure = "collector " + std::to_string(interface_id) + " does not exist or cannot be read";
    return nullptr;
  }
  if (!all->ReadCorvaneTessary(interface_id, root)) {
    failure = "cannot read the variables linked to collector " + std::to_string(interface_id);
    return nullptr;
  }
  root.Close();
  if (request.facility.empty()) return all;
  // The request's facility is trimmed and upper-cased before it is matched against the gatherer's
  // facility names.
  const std::string wanted = TrimmedUpper(request.facility);
  // The copy is cleared and only the matching facility's variables are added back; the collector
  // information is copied again afterwards.
  auto one = std::make_unique<CommonVarGatherer>(*all);
  one->Clear();
  for (all->MoveFirst(); !all->EOF_Facility(); all->MoveNext_Facility()) {
    if (all->Current_Facility() != wanted) continue;
    for (; !all->EOF_Variable(); all->MoveNext_Variable())
      one->ADHOCAddVariable(wanted, all->Current_Variable());
  }
  one->CopyCollectorInfo(*all);
  // A facility with no linked variable, a misspelt name included, fails the whole reconciliation
  // rather than giving an empty result.
  if (one->TotalVariable() < 1) {
    failure = "facility " + wanted + " has no variable linked to collector " + std::to_string(interface_id);
    return nullptr;
  }
  return one;
}

std::vector<std::string> FacilitiesOf(CommonVarGatherer& gatherer) {
  std::vector<std::string> facilities;
  for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
    facilities.push_back(gatherer.Current_Facility());
  }
  return facilities;
}

// The window of the run: every facility reads from `from`, whatever its lock date, since the comparison
// applies the lock date itself.
std::shared_ptr<CommonLastRun> WindowOf(const ReconcileRequest& request,
                                        const std::vector<std::string>& facilities, const Clock& clock) {
  auto window = std::make_shared<CommonLastRun>(clock);
  window->DefaultStart(request.from);
  window->DefaultEnd(request.to);
  // Setting kFirstYear January 1 as every lock date is what lets records before the real lock date
  // reach the comparison.
  for (const std::string& facility : facilities)
    window->LockDate(facility, DateTime::FromParts(kFirstYear, 1, 1));
  return window;
}

std::string FacilityProblem(const ImportStatistics& stats, const std::string& facility) {
  for (const FacilityRunWindow& window : stats.facilities) {
    // Only "imported" allows a comparison; any other outcome, "nothing to import" included,
    // becomes the facility's problem, and a facility absent from the statistics is "not read".
    if (window.facility == facility) return window.outcome == "imported" ? "" : window.outcome;
  }
  return "not read";
}

void CompareFacility(FacilityReconciliation& result, const ExpectedSlots& expected, const WriteRules& rules,
                     std::vector<SlotComparison>& not_equal) {
  std::vector<const ExpectedSlot*> slots;
  // `expected` is ordered by facility first, so this filter keeps variable and slot order, which
  // is the order not_equal receives.
  for (const auto& [key, slot] : expected) {
    if (slot.facility == result.facility) slots.push_back(&slot);
  }
  // A facility whose run left no slot keeps zero counts, and no connection is opened for it.
  if (slots.empty()) return;
  std::string error_text;
  std::optional<OdbcConnection> connection = OpenFacilityConnection(result.facility, error_text);
  if (!connection) {
    // On a failed connection the problem is set, and the counts stay zero.
    result.problem = "cannot connect: " + error_text;
    return;
  }
  const std::map<ExpectedSlotKey, StoredSlot> stored = ReadStoredSlots(*connection, slots);
  for (const ExpectedSlot* slot : slots) {
    const auto found = stored.find(ExpectedSlotKey{slot->facility, slot->varid, slot->slot.SerialSeconds()});
    const SlotComparison comparison =
        CompareSlot(*slot, found != stored.end() ? found->second : StoredSlot{}, rules);
    result.Count(comparison);
    if (comparison.outcome != SlotOutcome::kEqual) not_equal.push_back(comparison);
  }
}

// A value as a person reads it: its text, else its number.
std::string ValueText(const std::optional<double>& number, const std::string& text) {
  // Text of only whitespace counts as empty, so the number is shown; with neither, the result is
  // empty.
  if (!Trimmed(text).empty()) return text;
  return number ? FormatShortest(*number) : std::string();
}

}  // namespace

void FacilityReconciliation::Count(const SlotComparison& comparison) {
  ++slots;
  switch (comparison.outcome) {
    case SlotOutcome::kEqual:
      ++equal;
      break;
    case SlotOutcome::kMissing:
      ++missing;
      break;
    case SlotOutcome::kDifferentValue:
      ++different_value;
      break;
    case SlotOutcome::kDifferentComment:
      ++different_comment;
      break;
    case SlotOutcome::kHeldBack:
      // Any rule but lock date or approval level counts as don't overwrite, kNone included, so
      // HeldBack() always equals the number of held-back outcomes.
      ++(comparison.rule == HoldRule::kLockDate        ? held_lock_date
         : comparison.rule == HoldRule::kApprovalLevel ? held_approval
                                                       : held_dont_overwrite);
      break;
  }
}

int ReconcileReport::Problems() const {
  int problems = 0;
  for (const FacilityReconciliation& facility : facilities) problems += facility.problem.empty() ? 0 : 1;
  return problems;
}

int ReconcileReport::MissingOrDifferent() const {
  // Held-back slots are left out of this count.
  const FacilityReconciliation totals = ReconcileTotals(*this);
  return totals.missing + totals.different_value + totals.different_comment;
}

ReconcileReport Reconcile(const ReconcileRequest& request, const Clock& clock, const StopRequest& stop) {
  // Declared first, so the read-only flag is set before any connection opens.
  const ReadOnlyConnections read_only;
  ReconcileReport report;
  LogActivity("Reconciliation of " + request.from.Format(kTimeFormat) + " to " +
                  request.to.Format(kTimeFormat) + " started; nothing is written to Corvane Tessary.",
              0);
  std::unique_ptr<CommonVarGatherer> gatherer = GatherVariables(request, clock, report.failure);
  if (!gatherer) return report;
  const std::vector<std::string> facilities = FacilitiesOf(*gatherer);
  std::string tilda;
  // Facility names joined with "~": FAC1 and FAC2 give "FAC1~FAC2".
  for (const std::string& facility : facilities) tilda += (tilda.empty() ? "" : "~") + facility;
  // These real lock dates are read into their own CommonLastRun because the run's window replaces
  // every lock date with kFirstYear.
  CommonLastRun lock_dates(clock);
  if (!lock_dates.ReadCorvaneTessaryFacilLockDates(tilda)) {
    report.failure = "cannot read the lock dates of " + tilda;
    return report;
  }
  // The window is handed to the gatherer before StartImport walks the records.
  gatherer->LastRun(WindowOf(request, facilities, clock));

  ExpectedSlots expected;
  AppNavigator().LoadMap(AppConfig());
  // The factory keeps a reference to `expected`, which is declared before `run` and so outlives
  // it; the map fills during StartImport.
  CommonImport run(clock, stop, MakeExpectationWriterFactory(expected));
  if (!run.StartImport(*gatherer, true)) {
    report.failure =
        stop.Requested() ? "stopped on request" : "the source records could not be walked (the log says why)";
    return report;
  }
  WriteRules rules;
  // Don't-overwrite holds for every facility; only the lock date is changed per facility, so one
  // `rules` is reused.
  rules.dont_overwrite = AppConfig().item("OPTIONS\\DONT_OVERWRITE_TESSARY") == "YES";
  for (const std::string& facility : facilities) {
    FacilityReconciliation result;
    result.facility = facility;
    result.lock_date = lock_dates.LockDate(facility);
    result.problem = FacilityProblem(run.Statistics(), facility);
    rules.lock_date = result.lock_date;
    if (result.problem.empty()) CompareFacility(result, expected, rules, report.not_equal);
    // Every facility is logged, including one that was not compared.
    LogActivity("Reconciled " + ReconcileSummaryLine(result), 0);
    report.facilities.push_back(std::move(result));
  }
  return report;
}

std::string ReconcileSummaryLine(const FacilityReconciliation& f) {
  // A facility with a problem prints only its reason, with none of its counts.
  if (!f.problem.empty()) return f.facility + ": not compared (" + f.problem + ")";
  return f.facility + ": " + std::to_string(f.slots) + " slots: " + std::to_string(f.equal) + " equal, " +
         std::to_string(f.missing) + " missing, " + std::to_string(f.different_value) + " different value, " +
         std::to_string(f.different_comment) + " different comment, " + std::to_string(f.HeldBack()) +
         " held back (lock date " + std::to_string(f.held_lock_date) + ", approval level " +
         std::to_string(f.held_approval) + ", don't overwrite " + std::to_string(f.held_dont_overwrite) + ")";
}

FacilityReconciliation ReconcileTotals(const ReconcileReport& report) {
  // The totals keep an empty problem and a default lock date, so ReconcileSummaryLine prints them
  // as counts.
  FacilityReconciliation totals;
  totals.facility = "Total";
  for (const FacilityReconciliation& f : report.facilities) {
    totals.slots += f.slots;
    totals.equal += f.equal;
    totals.missing += f.missing;
    totals.different_value += f.different_value;
    totals.different_comment += f.different_comment;
    totals.held_lock_date += f.held_lock_date;
    totals.held_approval += f.held_approval;
    totals.held_dont_overwrite += f.held_dont_overwrite;
  }
  return totals;
}

void WriteReconcileCsv(std::ostream& out, const std::vector<SlotComparison>& rows) {
  // Lines end in CR LF.
  out << "\"Facility\",\"VarId\",\"VarNum\",\"Name\",\"Slot\",\"Outcome\",\"Rule\",\"Expected value\","
         "\"Stored value\",\"Expected comment\",\"Stored comment\"\r\n";
  for (const SlotComparison& row : rows) {
    const ExpectedSlot& e = row.expected;
    const StoredSlot& s = row.stored;
    out << CsvQuoted(e.facility) << "," << e.varid << "," << e.var_number << "," << CsvQuoted(e.var_name)
        << "," << CsvQuoted(e.slot.Format("yyyy-mm-dd hh:nn:ss")) << ","
        << CsvQuoted(SlotOutcomeName(row.outcome)) << "," << CsvQuoted(HoldRuleName(row.rule)) << ","
        << CsvQuoted(ValueText(e.number, e.value_text)) << ","
        << CsvQuoted(s.has_value ? ValueText(s.number, s.value_text) : "") << ","
        << CsvQuoted(e.comment.value_or("")) << "," << CsvQuoted(s.comment.value_or("")) << "\r\n";
  }
}

}  // namespace k27305
