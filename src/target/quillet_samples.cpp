/*
 * Reads and updates bench samples and their tests through a statement cache, and answers questions
 * either from a window held in memory or with one query each. Window resets all cached state. The
 * first in-window Find or DefinitionOf calls Load, which reads every sample and test row of the
 * window in one joined query, groups the rows into samples by id, indexes them by variable in
 * by_var_, and reads the first definition of each variable. Created appends a sample the writer
 * has just made, and CompleteTest updates the in-memory test after its UPDATE. Outside the window,
 * Find reads one sample into scratch_, which the next such hit overwrites.
 */
#include "target/quillet_samples.h"

#include <stdexcept>

#include "odbc/odbc_statement_cache.h"
#include "target/value_table_common.h"

namespace k27305 {
namespace {

// SampleAt reads these columns by position: id, sample time, due time, status, then sampled-by at
// first + 4. Load puts kTestColumns right after them, so the test columns start at column 5.
constexpr std::string_view kSampleColumns =
    "QL_SAMPLE.ID, QL_SAMPLE.SAMPLEDTTIME, QL_SAMPLE.DATECOLLECTIONDUE, QL_SAMPLE.SAMPLESTATUS, "
    "QL_SAMPLE.SAMPLEDBY";
// TestAt reads these columns in this order: test id, variable, completion date, analyst.
constexpr std::string_view kTestColumns =
    "QL_SAMPLETEST.ID, QL_SAMPLETEST.VARID, QL_SAMPLETEST.DATECOMPLETE, QL_SAMPLETEST.ANALYZEDBY";

// Turns an absent optional into a default DbValue and a present one into a DbValue of its value,
// for the nullable columns of UpdateSample.
DbValue OrNull(const std::optional<std::int64_t>& value) { return value ? DbValue{*value} : DbValue{}; }
DbValue OrNull(const std::optional<DateTime>& value) { return value ? DbValue{*value} : DbValue{}; }

// Reads kSampleColumns from `first` on.
QuilletSamples::Sample SampleAt(const OdbcRecordset& row, std::size_t first) {
  QuilletSamples::Sample sample;
  // A NULL id or status becomes 0. The sample time, due time and sampled-by person stay empty when
  // NULL.
  sample.id = row.Int64(first).value_or(0);
  sample.sampled_at = row.Date(first + 1);
  sample.due = row.Date(first + 2);
  sample.status = row.Int64(first + 3).value_or(0);
  sample.sampled_by = row.Int64(first + 4);
  return sample;
}

// Reads kTestColumns from `first` on.
QuilletSamples::Test TestAt(const OdbcRecordset& row, std::size_t first) {
  // A NULL variable becomes 0 and is narrowed to int. A NULL completion date leaves the test open,
  // as OpenTestsBesides counts it.
  return QuilletSamples::Test{row.Int64(first).value_or(0),
                              static_cast<int>(row.Int64(first + 1).value_or(0)), row.Date(first + 2),
                              row.Int64(first + 3)};
}

}  // namespace

// Counts tests with no completion time whose variable differs from `var`. For example, tests of
// var 3 (open), 5 (open) and 5 (done), asked with var 3, give 1.
std::int64_t QuilletSamples::Sample::OpenTestsBesides(int var) const {
  std::int64_t open = 0;
  for (const Test& test : tests) {
    if (!test.completed && test.var != var) ++open;
  }
  return open;
}

// Returns the first test of `var` in id order, or nullptr. The pointer points into `tests`, so it
// is invalidated when that vector grows or the sample is moved.
QuilletSamples::Test* QuilletSamples::Sample::TestOf(int var) {
  for (Test& test : tests) {
    if (test.var == var) return &test;
  }
  return nullptr;
}

// The cached data is dropped and marked unloaded, so the next in-window question reloads it for
// the new range. people_ is cleared too, because Person caches only while a window is set.
void QuilletSamples::Window(DateTime from, DateTime to) {
  set_ = true;
  from_ = from;
  to_ = to;
  loaded_ = false;
  samples_.clear();
  by_var_.clear();
  definitions_.clear();
  people_.clear();
}

// The due time counts only when there is no sample time, which matches the OR in the SQL of Load
// and Find. The interval is half-open: a time equal to `end` is outside it.
bool QuilletSamples::InSlot(const Sample& sample, DateTime start, DateTime end) {
  const std::optional<DateTime>& when = sample.sampled_at ? sample.sampled_at : sample.due;
  return when && *when >= start && *when < end;
}

void QuilletSamples::Load() {
  // Loads at most once per window; Window clears the flag.
  if (loaded_) return;
  // Each row is one test joined with its sample. The ORDER BY keeps all rows of a sample adjacent
  // and its tests in id order, and the grouping below relies on both.
  OdbcRecordset rows = statements_.Query(
      "SELECT " + std::string(kSampleColumns) + ", " + std::string(kTestColumns) +
          " FROM QL_SAMPLETEST, QL_SAMPLE WHERE QL_SAMPLETEST.SAMPLEID = QL_SAMPLE.ID AND "
          "((SAMPLEDTTIME >= ? AND SAMPLEDTTIME < ?) OR (SAMPLEDTTIME IS NULL AND DATECOLLECTIONDUE >= ? AND "
          "DATECOLLECTIONDUE < ?)) ORDER BY QL_SAMPLE.ID, QL_SAMPLETEST.ID",
      {from_, to_, from_, to_});
  for (; !rows.Eof(); rows.MoveNext()) {
    Sample sample = SampleAt(rows, 0);
    // A new sample starts only when the id changes from the previous row. Further rows of the same
    // sample add only their test.
    if (samples_.empty() || samples_.back().id != sample.id) samples_.push_back(std::move(sample));
    samples_.back().tests.push_back(TestAt(rows, 5));
  }
  // by_var_ stores positions rather than pointers because samples_ can still grow in Created. A
  // sample with two tests of the same variable is listed twice.
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    for (const Test& test : samples_[i].tests) by_var_[test.var].push_back(i);
  }
  // Within each variable, rows come in definition-id order. try_emplace keeps the first entry, so
  // the lowest definition id is stored per variable.
  OdbcRecordset definitions = statements_.Query(
      "SELECT QL_SAMPLEDEFTEST.VARID, SAMPLEDEFID FROM QL_SAMPLEDEFTEST, QL_SAMPLEDEF WHERE "
      "QL_SAMPLEDEFTEST.SAMPLEDEFID = QL_SAMPLEDEF.ID ORDER BY QL_SAMPLEDEFTEST.VARID, SAMPLEDEFID");
  for (; !definitions.Eof(); definitions.MoveNext()) {
    const std::optional<std::int64_t> var = definitions.Int64(std::size_t{0});
    const std::optional<std::int64_t> definition = definitions.Int64(std::size_t{1});
    // Rows with a NULL variable or definition are skipped.
    if (var && definition) definitions_.try_emplace(static_cast<int>(*var), *definition);
  }
  loaded_ = true;
}

// Used for single samples read outside the window and for samples added by Created.
std::vector<QuilletSamples::Test> QuilletSamples::ReadTests(std::int64_t sample_id) {
  std::vector<Test> tests;
  for (OdbcRecordset rows = statements_.Query(
           "SELECT " + std::string(kTestColumns) + " FROM QL_SAMPLETEST WHERE SAMPLEID = ? ORDER BY ID",
           {sample_id});
       !rows.Eof(); rows.MoveNext()) {
    tests.push_back(TestAt(rows, 0));
  }
  return tests;
}

QuilletSamples::Sample QuilletSamples::ReadSample(std::int64_t id) {
  OdbcRecordset row =
      statements_.Query("SELECT " + std::string(kSampleColumns) + " FROM QL_SAMPLE WHERE ID = ?", {id});
  // A sample deleted since its id was read raises a runtime_error instead of yielding an empty
  // sample.
  if (row.Eof()) throw std::runtime_error("bench sample " + std::to_string(id) + " is gone");
  Sample sample = SampleAt(row, 0);
  sample.tests = ReadTests(id);
  return sample;
}

QuilletSamples::Sample* QuilletSamples::Find(int var, DateTime start, DateTime end) {
  // Covers requires the slot to lie wholly inside the window, so every sample that could match has
  // been loaded. Otherwise the database is asked directly.
  if (Covers(start, end)) {
    Load();
    const auto positions = by_var_.find(var);
    if (positions == by_var_.end()) return nullptr;
    // Positions are visited in the order they were added: samples from Load come in id order,
    // before any appended by Created.
    for (const std::size_t position : positions->second) {
      if (InSlot(samples_[position], start, end)) return &samples_[position];
    }
    return nullptr;
  }
  // One row per matching test. The lowest sample id comes first, and that sample is read whole
  // with all its tests.
  OdbcRecordset rows = statements_.Query(
      "SELECT QL_SAMPLE.ID FROM QL_SAMPLETEST, QL_SAMPLE WHERE QL_SAMPLETEST.SAMPLEID = QL_SAMPLE.ID AND "
      "((SAMPLEDTTIME >= ? AND SAMPLEDTTIME < ?) OR (SAMPLEDTTIME IS NULL AND DATECOLLECTIONDUE >= ? AND "
      "DATECOLLECTIONDUE < ?)) AND VARID = ? ORDER BY QL_SAMPLE.ID",
      {start, end, start, end, std::int64_t{var}});
  if (rows.Eof()) return nullptr;
  // scratch_ is overwritten on each out-of-window hit, so a pointer returned earlier then shows
  // the new sample.
  scratch_ = ReadSample(rows.Int64(std::size_t{0}).value_or(0));
  return &scratch_;
}

std::optional<std::int64_t> QuilletSamples::DefinitionOf(int var) {
  // Unlike Find, any set window serves definitions from memory, because Load reads all definitions
  // regardless of time.
  if (set_) {
    Load();
    const auto found = definitions_.find(var);
    return found == definitions_.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
  }
  OdbcRecordset row = statements_.Query(
      "SELECT SAMPLEDEFID FROM QL_SAMPLEDEFTEST, QL_SAMPLEDEF WHERE QL_SAMPLEDEFTEST.SAMPLEDEFID = "
      "QL_SAMPLEDEF.ID "
      "AND VARID = ? ORDER BY SAMPLEDEFID",
      {std::int64_t{var}});
  // The first row has the lowest definition id, the same one the in-memory map keeps.
  return row.Eof() ? std::nullopt : row.Int64(std::size_t{0});
}

std::optional<std::string> QuilletSamples::Person(const std::string& field, const std::string& user) {
  // The separator character keeps pairs such as ("AB", "C") and ("A", "BC") apart, unless either
  // part contains it.
  const std::string key = field + '\x1f' + user;
  if (set_) {
    if (const auto found = people_.find(key); found != people_.end()) return found->second;
  }
  OdbcRecordset row = statements_.Query("SELECT ID FROM QL_PEOPLE WHERE " + field + " = ?", {user});
  // A row with a NULL ID gives an empty string, which differs from nullopt for no row.
  const std::optional<std::string> person =
      row.Eof() ? std::nullopt : std::optional<std::string>(row.Text("ID").value_or(""));
  // A miss is cached as nullopt as well, so an unknown user costs one query per window.
  if (set_) people_[key] = person;
  return person;
}

void QuilletSamples::Created(std::int64_t id, DateTime due) {
  // Ignored unless the window is loaded and `due` lies in [from_, to_). Before Load, Load will
  // read the sample itself; outside the window, Find queries the database anyway.
  if (!set_ || !loaded_ || due < from_ || due >= to_) return;
  Sample sample;
  sample.id = id;
  sample.due = due;
  // No sample time is set, so InSlot places this sample by its due time.
  sample.sampled_by = 0;
  sample.tests = ReadTests(id);
  samples_.push_back(std::move(sample));
  // The new sample is appended after those from Load, so existing positions stay valid. Find
  // reaches it only after older matches of the same variable.
  for (const Test& test : samples_.back().tests) by_var_[test.var].push_back(samples_.size() - 1);
}

// The nullable columns go through OrNull; the sample's tests are not touched.
void QuilletSamples::UpdateSample(const Sample& sample, const std::string& user, DateTime now) {
  statements_.Execute(
      "UPDATE QL_SAMPLE SET SampleStatus = ?, SampleDtTime = ?, SAMPLEDBY = ?, AuditUser = ?, AuditTimeStamp "
      "= ? "
      "WHERE ID = ?",
      {sample.status, OrNull(sample.sampled_at), OrNull(sample.sampled_by), user, now, sample.id});
}

void QuilletSamples::UpdateSampleStatus(const Sample& sample, const std::string& user, DateTime now) {
  statements_.Execute("UPDATE QL_SAMPLE SET SampleStatus = ?, AuditUser = ?, AuditTimeStamp = ? WHERE ID = ?",
                      {sample.status, user, now, sample.id});
}

void QuilletSamples::CompleteTest(Test& test, DateTime when, std::int64_t person, const std::string& user,
                                  DateTime now) {
  statements_.Execute(
      "UPDATE QL_SAMPLETEST SET DATECOMPLETE = ?, ANALYZEDBY = ?, AUDITUSER = ?, AUDITTIMESTAMP = ? WHERE ID "
      "= ?",
      {when, person, user, now, test.id});
  // Keeps the in-memory test in step, so OpenTestsBesides and later Finds see it complete without
  // rereading.
  test.completed = when;
  test.analyzed_by = person;
}

}  // namespace k27305
