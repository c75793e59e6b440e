/*
 * Reads one date window of measurements from the Nimbra platform into records_, which callers then
 * walk with EOF_LimsRec, Get_LimsRec and MoveNext_LimsRec. ReadLIMSdata signs in and loads the
 * reference answers (translations, locations, bench sheets). It then collects the location and
 * test keys of the wanted variables and fetches standard measurements only for the location
 * parameters whose key matches. Last, it loads symbols, option values and users, lets the
 * MeasurementTranslator finish the records and adds the location log entries. A ReadState holds
 * what one read gathers; a read that started on no records is kept as whole_read_, so that the
 * next facility with the same window reuses its records instead of reading again.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "log/app_log.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "source/answer_json.h"
#include "source/bench_sheets.h"
#include "source/custom_source.h"
#include "source/logbook_xref.h"
#include "source/measurement_translation.h"
#include "source/nimbra_reference.h"
#include "target/connection_manager.h"
#include "target/tessary_connection.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {

// What one read gathers before it builds the records.
struct CustomSource::ReadState {
  // Declared before translator, which is built with a reference to it; members are constructed in
  // declaration order, so this order must stay.
  NimbraReference reference;
  // Takes each standard-measurement answer as it arrives, finishes the records when the reference is
  // complete.
  MeasurementTranslator translator{reference};
  // Upper-cased, trimmed LIMS location and test of every variable, joined by kKeySeparator.
  std::unordered_set<std::string> variable_keys;
  std::optional<std::vector<CustomBenchSheet>> bench_sheets;  // none: the answer was empty
  // Raw answer texts, held until LoadResultRecords parses them after the symbols are set; an empty
  // text is skipped by IfAnswered.
  std::string option_values;
  std::string log_entries;
  std::string users;
};

namespace {

// Used both by SelectionKey and by FetchSelectedMeasurements when it builds its lookup key; if the
// two differ, no measurement is ever selected.
constexpr char kKeySeparator = '\x1f';
// The facility name that OpenTarget sends to the root schema instead of to a facility schema.
constexpr std::string_view kRootSchema = "QENROOT";
constexpr std::string_view kSymbolsSql = "Select * from SYMBOLS ORDER BY ID";
// Shown to the user in a message box and also used as the exception text.
constexpr std::string_view kInitFailedMessage = "Unable to init Corvane Tessary Connection Manager";

// Case and surrounding spaces do not matter: location " North" with test "ph " gives "NORTH", the
// separator, then "PH".
std::string SelectionKey(std::string_view location, std::string_view test) {
  return TrimmedUpper(location) + kKeySeparator + TrimmedUpper(test);
}

// Writes an activity line at level 0.
void Status(const std::string& line) { LogActivity(line, 0); }

// Writes only when the application log admits the level; callers here use 9 for counts and raw
// answers and 1 for failures.
void Log(int level, std::string_view line) {
  if (AppLog().ShouldLog(level)) AppLog().WriteLog(line, level);
}

// Size of an answer text, for the status lines that report how much each request returned.
std::string Length(const std::string& answer) { return std::to_string(answer.size()); }

// Ends a read that its caller asked to stop.
class ReadStopped : public std::runtime_error {
 public:
  // Thrown by EndIfStopRequested; ReadLIMSdata catches it as std::exception and reports it as a
  // stop by checking the stop request itself.
  ReadStopped() : std::runtime_error("the read was stopped on request") {}
};

// A connection to a facility's schema, or to the root schema for "QENROOT". Throws when it cannot be opened.
OdbcConnection OpenTarget(std::string_view facility) {
  // Each call initialises its own manager; a failure shows a message box and then throws, which
  // the callers catch.
  ConnectionManager manager;
  if (!InitConnectionManager(manager)) {
    AppMsgBox().QenMsgBox(kInitFailedMessage);
    throw std::runtime_error(std::string(kInitFailedMessage));
  }
  OdbcConnection connection;
  // Only the exact text "QENROOT" selects the root schema; any other name is treated as a
  // facility.
  if (facility == kRootSchema) {
    manager.ConfigCnn4QENROOT(connection);
  } else {
    manager.ConfigCnn4FACILITY(connection, facility);
  }
  std::string error_text;
  // On failure error_text holds the reason, which goes into the exception text together with the
  // facility name.
  if (!OpenTessaryConnection(connection, error_text)) {
    throw std::runtime_error("cannot connect to " + std::string(facility) + ": " + error_text);
  }
  return connection;
}

// Collects the Symbol column of every SYMBOLS row of the root schema, in ID order; throws when the
// root schema cannot be opened.
std::vector<std::string> ReadValueSymbols() {
  OdbcConnection root = OpenTarget(kRootSchema);
  std::vector<std::string> symbols;
  for (OdbcRecordset rows = root.Query(kSymbolsSql); !rows.Eof(); rows.MoveNext()) {
    symbols.push_back(ColumnText(rows.Value("Symbol"), "Symbol"));
  }
  Log(9, std::to_string(symbols.size()) + " symbols loaded from QENROOT");
  return symbols;
}

// An empty answer (a request that failed with an HTTP error) holds nothing to read.
template <typename Load>
void IfAnswered(const std::string& answer, std::string_view name, Load&& load) {
  // load runs only on a non-empty answer; the name is handed to ParseAnswer along with the text.
  if (!answer.empty()) load(ParseAnswer(answer, name));
}

}  // namespace

// Removes every entry directly inside ProgramFolder/cache that is not a directory; subfolders and
// their content stay. A missing folder ends the loop at once, an iteration error stops it, and a
// file that cannot be removed is skipped silently.
CustomSource::CacheFolder::CacheFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::path(AppFlags().ProgramFolder) / "cache";
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
  }
}

// Used by ReadVariableKeys only when no key list has been set with VariableKeys.
void CustomSource::VarGatherer(const CommonVarGatherer& gatherer) { var_gatherer_ = gatherer; }

// A set list, even an empty one, takes precedence over the gatherer; an empty list makes the read
// end with nothing to import.
void CustomSource::VariableKeys(std::vector<std::pair<std::string, std::string>> keys) {
  variable_keys_ = std::move(keys);
}

long CustomSource::RecordCount() const { return static_cast<long>(records_.size()); }

// The records are sorted by collected date after each read, so these are the earliest and latest
// dates; with one record both are the same.
std::optional<std::pair<DateTime, DateTime>> CustomSource::CollectedDates() const {
  if (records_.empty()) return std::nullopt;
  return std::pair{records_[0].collected, records_[records_.size() - 1].collected};
}

// Also true after MoveNext_LimsRec has stepped past the end, since the test is >=.
bool CustomSource::EOF_LimsRec() const { return cursor_ >= records_.size(); }

// Builds the full record at the cursor once and caches it in lent_; repeated calls at the same
// cursor return the same pointer without rebuilding. The pointer stays valid until the cursor
// moves and this is called again, or until the records are discarded or read again.
const CommonTypeLimsMatchRec* CustomSource::Get_LimsRec() const {
  if (EOF_LimsRec()) return nullptr;
  if (!lent_ || lent_at_ != cursor_) {
    lent_ = records_.Whole(cursor_);
    lent_at_ = cursor_;
  }
  return &*lent_;
}

// No bound check is needed: EOF_LimsRec and Get_LimsRec both treat any cursor at or past the end
// as the end.
void CustomSource::MoveNext_LimsRec() { ++cursor_; }

// After a whole read the records are moved aside into kept_records_, so that ReuseWholeRead can
// give them back for the next facility; otherwise any kept records are dropped. The cursor and the
// cached record are reset in both cases.
void CustomSource::DiscardRecords() {
  if (whole_read_) {
    kept_records_ = std::move(records_);
  } else {
    kept_records_.Clear();
  }
  records_.Clear();
  cursor_ = 0;
  lent_.reset();
}

// Only the address is stored, so the StopRequest must outlive every later read; the session is
// also told to abort transfers in progress.
void CustomSource::StopReadOn(const StopRequest& stop) {
  stop_ = &stop;
  session_.AbortWhen(&stop);
}

// Does nothing when no progress callback is set.
void CustomSource::Progress(std::string step, int done, int total) const {
  if (progress_) progress_(ReadProgress{std::move(step), done, total});
}

void CustomSource::EndIfStopRequested() const {
  if (stop_ != nullptr && stop_->Requested()) throw ReadStopped();
}

// Call before each facility's read: BuildXref, in both ReadReferenceAnswers and ReuseWholeRead,
// uses the declarations loaded here. A failure is logged and not thrown, so the read goes on with
// no declarations.
void CustomSource::PrepareForNextFacility(const std::string& facilityName) {
  hold_last_rundate_ = false;
  // Cleared first, so that a failed load never leaves the previous facility's declarations behind.
  logbook_declarations_.clear();
  try {
    OdbcConnection connection = OpenTarget(facilityName);
    logbook_declarations_ = ReadLogbookDeclarations(connection, facilityName);
  } catch (const std::exception& error) {
    Log(1, "Tessary Logbook xref setup for facility '" + facilityName + "' failed: " + error.what());
  }
}

void CustomSource::ReadLIMSdata(bool& executionErrorOccured) {
  // Starts as true, so every early return and every exception leaves it set; only the two success
  // paths clear it.
  executionErrorOccured = true;
  cursor_ = 0;
  lent_.reset();
  // Same window as the last whole read and no records present: the kept records are used and
  // nothing is requested.
  if (ReuseWholeRead()) {
    executionErrorOccured = false;
    last_read_failure_.clear();
    return;
  }
  // Any new read ends the kept whole read, whatever its window.
  whole_read_.reset();
  kept_records_.Clear();
  // Records that are already present are kept and new ones are appended after them; read_from
  // marks where this read's records begin, for the truncation at the end.
  const bool onto_no_records = records_.empty();
  const std::size_t read_from = records_.size();
  ReadState state;
  // Stays as the reason when a non-standard exception reaches catch (...), which does not replace
  // it.
  last_read_failure_ = "the read did not run to its end";
  try {
    Log(9, "ReadLIMSdata begin");
    // False means nothing to import; executionErrorOccured stays true.
    if (!ReadSource(state)) {
      last_read_failure_ = "Nothing to import into at this time.";
      return;
    }
    // CollectedDates relies on this order.
    records_.SortByCollectedDate();
    executionErrorOccured = false;
    last_read_failure_.clear();
    // Kept only when the read started on no records, so that the whole read holds exactly this
    // window's records, for ReuseWholeRead to compare.
    if (onto_no_records) {
      whole_read_ =
          WholeRead{start_date_, end_date_, std::move(state.reference), std::move(state.bench_sheets)};
    }
  } catch (const std::exception& error) {
    // A stop can surface as an error from an aborted transfer instead of ReadStopped, so the stop
    // request itself is checked rather than the exception type.
    if (stop_ != nullptr && stop_->Requested()) {
      last_read_failure_ = "the read was stopped on request";
      AppLog().WriteLog("ReadLIMSdata() in CustomSource stopped on request.", 0);
    } else {
      last_read_failure_ = error.what();
      AppLog().WriteLog(std::string("ReadLIMSdata() failed in CustomSource: ") + error.what(), 0);
    }
  } catch (...) {
    AppLog().WriteLog("ReadLIMSdata() failed in CustomSource.", 0);
  }
  // Measurements taken but not finished when the read failed are no records yet.
  if (state.translator.HasUnfinished())
    records_.Truncate(std::max(read_from, state.translator.FirstUnfinished()));
}

// Reuses the last read only when one exists, its start and end match the current window, and no
// records are present. Example: facilities A and B share a window; after A's read and
// DiscardRecords, B gets A's records back, and the logbook xref is rebuilt with B's declarations.
bool CustomSource::ReuseWholeRead() {
  if (!whole_read_ || whole_read_->start != start_date_ || whole_read_->end != end_date_ ||
      !records_.empty()) {
    return false;
  }
  records_ = std::move(kept_records_);
  // Cleared after the move, so kept_records_ is known to be empty whatever state the move left it
  // in.
  kept_records_.Clear();
  // The declarations belong to the current facility, so the xref has to be built again even though
  // the sheets and the reference are reused.
  BuildXref(whole_read_->bench_sheets, whole_read_->reference);
  LogActivity("Using the " + std::to_string(records_.size()) +
                  " record(s) read for the previous facility: its window is the same.",
              1);
  return true;
}

// Without a bench-sheet answer the xref is cleared, so the previous facility's xref does not carry
// over.
void CustomSource::BuildXref(const std::optional<std::vector<CustomBenchSheet>>& sheets,
                             const NimbraReference& reference) {
  if (!sheets) {
    SourceLogbookXref().Clear();
    Log(9, "No Nimbra Custom Benchsheets found!");
    return;
  }
  BuildLogbookXref(logbook_declarations_, *sheets, reference, SourceLogbookXref());
}

// The order matters: sign-in comes before any request, the names from translations and locations
// must be loaded before measurements are selected, and the symbols, option values and users come
// before the records are finished. Returns false only when ReadVariableKeys finds nothing to
// import.
bool CustomSource::ReadSource(ReadState& state) {
  Progress("Signing in");
  EndIfStopRequested();
  AcquireAccessToken(access_token_);
  Status("Login Successful");
  Progress("Reading translations, locations and bench sheets");
  ReadReferenceAnswers(state);
  Progress("Reading the source keys of the variables");
  if (!ReadVariableKeys(state)) return false;
  FetchSelectedMeasurements(state);
  Progress("Reading option values, log entries and users");
  ReadRecordLists(state);
  Progress("Building the records");
  LoadResultRecords(state);
  return true;
}

// Loads the translations, locations and bench sheets into state; the GetPOV answer is fetched and
// only its length is reported.
void CustomSource::ReadReferenceAnswers(ReadState& state) {
  const std::string translations = GetTranslations(access_token_);
  IfAnswered(translations, "GetTranslations", [&](const JsonValue& answer) { state.reference.LoadTranslations(answer); });
  Status("Translations loaded: " + std::to_string(state.reference.ParameterTranslationCount()) +
         " parameters translated. " + std::to_string(state.reference.TextValueTranslationCount()) +
         " Text Values translated.");

  const std::string pov = GetPOV(access_token_);
  Status("GetPOV returned " + Length(pov) + " characters");

  const std::string locations = GetLocations(access_token_);
  Status("GetLocations returned " + Length(locations) + " characters");
  Log(9, locations);
  IfAnswered(locations, "GetLocations", [&](const JsonValue& answer) { state.reference.LoadLocations(answer); });
  Log(9, "Parsed: " + std::to_string(state.reference.Locations().size()) + " Locations");

  const std::string bench_sheets = GetCustomBenchSheets(access_token_);
  Status("GetCustomBenchSheets returned " + Length(bench_sheets) + " characters");
  // With an empty answer, state.bench_sheets stays empty and BuildXref clears the xref.
  if (!bench_sheets.empty()) {
    state.bench_sheets = ReadCustomBenchSheets(ParseAnswer(bench_sheets, "GetCustomBenchSheets"));
    Log(9, "Parsed: " + std::to_string(state.bench_sheets->size()) + "LogBooks");
  }
  BuildXref(state.bench_sheets, state.reference);
}

// A set key list is used first; otherwise each facility of the gatherer is opened and every
// variable's LIMS_LOC and LIMS_TEST are read from VARDESC. A variable with no row, or with either
// value empty, is logged and skipped rather than failing the read.
bool CustomSource::ReadVariableKeys(ReadState& state) {
  if (variable_keys_) {
    if (variable_keys_->empty()) {
      Status("Nothing to import into at this time.");
      return false;
    }
    for (const auto& [location, test] : *variable_keys_) state.variable_keys.insert(SelectionKey(location, test));
    return true;
  }
  // Neither a key list nor a gatherer: nothing to import, and no status line is written.
  if (!var_gatherer_) return false;
  CommonVarGatherer& gatherer = *var_gatherer_;
  if (gatherer.TotalVariable() < 1) {
    Status("Nothing to import into at this time.");
    return false;
  }
  // A stop request is checked once per facility, before its connection is opened.
  for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
    EndIfStopRequested();
    const std::string facility = gatherer.Current_Facility();
    OdbcConnection connection = OpenTarget(facility);
    for (; !gatherer.EOF_Variable(); gatherer.MoveNext_Variable()) {
      const std::string variable = std::to_string(gatherer.Current_Variable());
      OdbcRecordset row = connection.Query("SELECT LIMS_LOC,LIMS_TEST FROM VARDESC WHERE VARID = " + variable);
      const std::string location = row.Eof() ? std::string() : ColumnText(row.Value("LIMS_LOC"), "LIMS_LOC");
      const std::string test = row.Eof() ? std::string() : ColumnText(row.Value("LIMS_TEST"), "LIMS_TEST");
      if (location.empty() || test.empty()) {
        AppLog().WriteLog("VARID " + facility + "." + variable +
                              ":  LIMS_LOC or the LIMS_TEST is NULL, data cannot be imported for this variable",
                          0);
        continue;
      }
      state.variable_keys.insert(SelectionKey(location, test));
    }
    // Closed explicitly before the next facility's connection is opened.
    connection.Close();
  }
  return true;
}

// Loads the location parameters and then keeps only those whose trimmed, upper-cased location name
// and parameter name form a key of a wanted variable. Example: the variable key NORTH/PH selects a
// parameter at location "North" whose key name translates to "ph". One GetStandardMeasurements
// request is sent per selected parameter.
void CustomSource::FetchSelectedMeasurements(ReadState& state) {
  const std::string lp_answer = GetLP(access_token_);
  Status("GetLP returned " + Length(lp_answer) + " characters");
  IfAnswered(lp_answer, "GetLP", [&](const JsonValue& answer) { state.reference.LoadLocationParameters(answer); });

  struct Selected {
    const SourceLocationParameter* lp;
    std::string location;
  };
  std::vector<Selected> selected;
  // The stored pointers refer into state.reference's list, which must not change while the loop
  // below runs.
  for (const SourceLocationParameter& lp : state.reference.LocationParameters()) {
    std::string location = TrimmedUpper(state.reference.LocationName(lp.location_id));
    const std::string parameter = TrimmedUpper(state.reference.ParameterName(lp.key_name));
    if (state.variable_keys.count(location + kKeySeparator + parameter) == 0) continue;
    selected.push_back({&lp, std::move(location)});
  }
  // Progress is reported before each fetch, so with three selected it reads 0/3, 1/3, then 2/3.
  const int total = static_cast<int>(selected.size());
  for (int done = 0; done < total; ++done) {
    Progress("Reading measurements", done, total);
    const SourceLocationParameter& lp = *selected[static_cast<std::size_t>(done)].lp;
    const std::string& location = selected[static_cast<std::size_t>(done)].location;
    const std::string answer = GetStandardMeasurements(access_token_, lp.id);
    Status("Standard Measurement for " + location + " " + lp.key_name + " LPID=" + lp.id + " returned " +
           Length(answer) + " characters");
    // The whole answer text is written to the log at level 0.
    AppLog().WriteLog(answer, 0);
    // Taken at once, so that only one answer's text and tree are held at a time.
    IfAnswered(answer, "GetStandardMeasurements",
               [&](const JsonValue& parsed) { state.translator.TakeStandardMeasurements(parsed, records_); });
  }
}

// Only fetched here; the texts are parsed in LoadResultRecords, after the symbols have been set.
void CustomSource::ReadRecordLists(ReadState& state) {
  state.option_values = GetOptionValues(access_token_);
  Status("GetOptionValues returned " + Length(state.option_values) + " characters");
  Log(9, state.option_values);
  state.log_entries = GetLocLogEntries(access_token_);
  Status("GetLocLogEntries returned " + Length(state.log_entries) + " characters");
  Log(9, state.log_entries);
  state.users = GetUsers(access_token_);
  Status("GetUsers returned " + Length(state.users) + " characters");
  Log(9, state.users);
}

// Sets the symbols, loads option values and users into the reference, then finishes the
// measurements and adds the location log entries onto the same records_.
void CustomSource::LoadResultRecords(ReadState& state) {
  Log(9, "CustomSource.LoadResultRecords begin reading");
  NimbraReference& reference = state.reference;
  // Variables from the CSV variable file come without a Tessary database to read symbols from.
  reference.SetSymbols(variable_keys_ && AppFlags().CsvInputMode ? std::vector<std::string>() : ReadValueSymbols());
  IfAnswered(state.option_values, "GetOptionValues", [&](const JsonValue& answer) { reference.LoadOptionValues(answer); });
  Log(9, "Parsed: " + std::to_string(reference.OptionValueCount()) + " ParameterOptionValues");
  IfAnswered(state.users, "GetUsers",
             [&](const JsonValue& answer) { reference.LoadUsers(answer, audit_user_form_ == "FIRSTLAST"); });
  Log(9, "Parsed: " + std::to_string(reference.UserCount()) + " Users");

  // The last stop check: once the records are being finished, the read runs to its end.
  EndIfStopRequested();
  state.translator.FinishMeasurements(records_);
  IfAnswered(state.log_entries, "GetLocLogEntries",
             [&](const JsonValue& answer) { state.translator.AddLocationLogEntries(answer, records_); });
}

}  // namespace k27305
