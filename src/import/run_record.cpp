/*
 * Turns a RunRecord into one JSON line and back, and appends such lines to the run record file.
 * RunRecorder notes the start on construction, and Finish adds the outcome, reason, duration and
 * statistics from the driver's result before appending. Writing goes through JsonObjectText, which
 * emits members in the order added, so "started" leads the line. Reading uses lenient readers that
 * fall back to zero, empty or unset values. Only a line that is not a JSON object, or has no set
 * "started" time, is rejected. Outcomes are stored as the names in kOutcomeNames.
 */
#include "import/run_record.h"

#include <cmath>
#include <utility>

#include "log/app_log.h"
#include "log/run_record_file.h"
#include "source/json_escape.h"
#include "source/json_reader.h"
#include "util/number_text.h"

namespace k27305 {
namespace {

// Succeeded and Failed compare a record's outcome text with these names, so a read-back record is
// judged by its stored text and not by the enum.
constexpr std::pair<ImportOutcome, std::string_view> kOutcomeNames[] = {
    {ImportOutcome::kImported, "imported"},
    {ImportOutcome::kImportFailed, "failed"},
    {ImportOutcome::kNothingToImport, "nothing to import"},
    {ImportOutcome::kCancelled, "cancelled"},
    {ImportOutcome::kNotSupported, "not supported"},
    {ImportOutcome::kNotAvailable, "not available"},
    {ImportOutcome::kRefused, "refused"},
};

// Members of one JSON object, written in the order they are added.
class JsonObjectText {
 public:
  // Text quotes its value, while Raw inserts its argument unchanged, so the caller must pass
  // finished JSON such as a nested object or array.
  JsonObjectText& Text(std::string_view name, std::string_view value) { return Raw(name, JsonQuote(value)); }
  JsonObjectText& Number(std::string_view name, double value) { return Raw(name, FormatShortest(value)); }
  JsonObjectText& Integer(std::string_view name, std::int64_t value) {
    return Raw(name, std::to_string(value));
  }
  JsonObjectText& Raw(std::string_view name, std::string_view json) {
    // The first member opens the brace and Done closes it; an object with no members becomes "{}".
    text_ += text_.empty() ? "{" : ",";
    text_ += JsonQuote(name);
    text_ += ':';
    text_ += json;
    return *this;
  }
  std::string Done() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

std::string FacilitiesJson(const std::vector<FacilityRunWindow>& facilities) {
  std::string text = "[";
  for (const FacilityRunWindow& window : facilities) {
    // A size above 1 means an object already follows the "[", so a comma is needed.
    if (text.size() > 1) text += ',';
    JsonObjectText object;
    object.Text("facility", window.facility);
    // An unset start or end is left out, and TimeOf reads a missing one back as a default
    // DateTime.
    if (window.start.IsSet()) object.Text("start", RecordTimeText(window.start));
    if (window.end.IsSet()) object.Text("end", RecordTimeText(window.end));
    object.Text("outcome", window.outcome).Integer("records_read", window.records_read);
    text += object.Done();
  }
  return text + "]";
}

// Readers that answer a default for a missing or mistyped member: a record written by an older version
// still reads.
double NumberOf(const JsonValue& object, std::string_view name) {
  const JsonValue* value = object.Find(name);
  return value != nullptr && value->IsNumber() ? value->AsNumber() : 0;
}
std::int32_t CountOf(const JsonValue& object, std::string_view name) {
  // The cast truncates toward zero, so 3.9 reads as 3.
  return static_cast<std::int32_t>(NumberOf(object, name));
}
std::string TextOf(const JsonValue& object, std::string_view name) {
  const JsonValue* value = object.Find(name);
  return value != nullptr && value->IsString() ? value->AsString() : std::string();
}
DateTime TimeOf(const JsonValue& object, std::string_view name) {
  // A missing or unparseable time gives a default DateTime; ParseRunRecord rejects "started" when
  // IsSet is false on it.
  return DateTime::ParseIso(TextOf(object, name)).value_or(DateTime());
}
const JsonValue& MemberOrNull(const JsonValue& object, std::string_view name) {
  // A missing "written", "skipped" or "errors" group is read as this static null value instead of
  // through a null pointer.
  static const JsonValue kNull;
  const JsonValue* value = object.Find(name);
  return value != nullptr ? *value : kNull;
}

void ReadCounters(const JsonValue& json, ImportStatistics& stats) {
  stats.read_records = CountOf(json, "records_read");
  stats.logical_writes = CountOf(json, "logical_writes");
  stats.physical_writes = CountOf(json, "physical_writes");
  stats.skipped_writes = CountOf(json, "skipped_writes");
  const JsonValue& written = MemberOrNull(json, "written");
  stats.values_written = CountOf(written, "values");
  stats.comments_written = CountOf(written, "comments");
  stats.logbook_entries_written = CountOf(written, "logbook_entries");
  stats.bench_samples_written = CountOf(written, "bench_samples");
  const JsonValue& skipped = MemberOrNull(json, "skipped");
  stats.skipped_lock_date = CountOf(skipped, "lock_date");
  stats.skipped_approval = CountOf(skipped, "approval_level");
  stats.skipped_dont_overwrite = CountOf(skipped, "dont_overwrite");
  stats.records_unmatched = CountOf(skipped, "no_match");
  const JsonValue& errors = MemberOrNull(json, "errors");
  stats.source_failures = CountOf(errors, "source_connection_failures");
  stats.target_failures = CountOf(errors, "target_connection_failures");
}

void ReadFacilities(const JsonValue& json, std::vector<FacilityRunWindow>& facilities) {
  const JsonValue* list = json.Find("facilities");
  // A missing or non-array list leaves `facilities` unchanged.
  if (list == nullptr || !list->IsArray()) return;
  for (const JsonValue& item : list->AsArray()) {
    // The braced values follow FacilityRunWindow's member order: facility, start, end, outcome,
    // records_read.
    facilities.push_back({TextOf(item, "facility"), TimeOf(item, "start"), TimeOf(item, "end"),
                          TextOf(item, "outcome"), CountOf(item, "records_read")});
  }
}

}  // namespace

bool RunRecord::Succeeded() const {
  // Outcomes are compared as text, so "unknown" or any name not in the table is neither a success
  // nor a failure.
  return outcome == RunOutcomeName(ImportOutcome::kImported) ||
         outcome == RunOutcomeName(ImportOutcome::kNothingToImport);
}

bool RunRecord::Failed() const {
  return outcome == RunOutcomeName(ImportOutcome::kImportFailed) ||
         outcome == RunOutcomeName(ImportOutcome::kRefused);
}

int RunRecord::ErrorCount() const {
  // Two source failures, one target failure and a failed run give 4.
  return statistics.source_failures + statistics.target_failures + (Failed() ? 1 : 0);
}

std::string_view RunOutcomeName(ImportOutcome outcome) {
  for (const auto& [value, name] : kOutcomeNames) {
    if (value == outcome) return name;
  }
  // Any value not in kOutcomeNames is named "unknown".
  return "unknown";
}

std::string RunRecordJson(const RunRecord& record) {
  const ImportStatistics& stats = record.statistics;
  JsonObjectText json;
  // Member order here is the line's order, which keeps "started" first. The duration is rounded to
  // milliseconds: 12.34567 becomes 12.346. The nested groups are built as complete objects and
  // inserted raw.
  json.Text("started", RecordTimeText(record.started))
      .Text("ended", RecordTimeText(record.ended))
      .Number("duration_seconds", std::round(record.duration_seconds * 1000) / 1000)
      .Text("front_end", record.front_end)
      .Text("mode", record.test_mode ? "test" : "real")
      .Text("outcome", record.outcome)
      .Text("reason", record.reason)
      .Raw("facilities", FacilitiesJson(stats.facilities))
      .Integer("records_read", stats.read_records)
      .Integer("logical_writes", stats.logical_writes)
      .Integer("physical_writes", stats.physical_writes)
      .Integer("skipped_writes", stats.skipped_writes)
      .Raw("written", JsonObjectText()
                          .Integer("values", stats.values_written)
                          .Integer("comments", stats.comments_written)
                          .Integer("logbook_entries", stats.logbook_entries_written)
                          .Integer("bench_samples", stats.bench_samples_written)
                          .Done())
      .Raw("skipped", JsonObjectText()
                          .Integer("lock_date", stats.skipped_lock_date)
                          .Integer("approval_level", stats.skipped_approval)
                          .Integer("dont_overwrite", stats.skipped_dont_overwrite)
                          .Integer("no_match", stats.records_unmatched)
                          .Done())
      .Raw("errors", JsonObjectText()
                         .Integer("source_connection_failures", stats.source_failures)
                         .Integer("target_connection_failures", stats.target_failures)
                         .Done());
  return json.Done();
}

std::optional<RunRecord> ParseRunRecord(std::string_view line, std::string* error) {
  JsonReader reader;
  const std::optional<JsonValue> json = reader.parse(line);
  // The reason is stored only when the caller passed an error pointer.
  const auto fail = [&](std::string why) -> std::optional<RunRecord> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  if (!json) return fail("not JSON: " + reader.ErrorText());
  if (!json->IsObject()) return fail("not a JSON object");
  RunRecord record;
  record.started = TimeOf(*json, "started");
  // Every other member may be missing; only a start time is required.
  if (!record.started.IsSet()) return fail("no \"started\" time");
  record.ended = TimeOf(*json, "ended");
  record.duration_seconds = NumberOf(*json, "duration_seconds");
  record.front_end = TextOf(*json, "front_end");
  // Any mode text but "test", none included, reads as a real run.
  record.test_mode = TextOf(*json, "mode") == "test";
  record.outcome = TextOf(*json, "outcome");
  record.reason = TextOf(*json, "reason");
  ReadCounters(*json, record.statistics);
  ReadFacilities(*json, record.statistics.facilities);
  return record;
}

std::string RunRecordsPath() { return AppLog().LogPath() + "/" + std::string(kRunRecordFileName); }

void AppendRunRecord(const RunRecord& record) {
  const std::string path = RunRecordsPath();
  // A failed append is only logged; the caller gets no result.
  if (!AppendRecordLine(path, RunRecordJson(record))) {
    AppLog().WriteLog("Unable to append the run record to " + path, 0);
  }
}

std::vector<RunRecord> ReadRunRecords(const std::string& path) {
  std::vector<RunRecord> records;
  for (const std::string& line : ReadRecordLines(path)) {
    // No error pointer is passed, so unreadable lines are dropped without a note.
    if (std::optional<RunRecord> record = ParseRunRecord(line)) records.push_back(std::move(*record));
  }
  return records;
}

RunRecorder::RunRecorder(std::string_view front_end, bool test_mode, const Clock& clock)
    : clock_(clock), started_(std::chrono::steady_clock::now()) {
  record_.started = clock_.Now();
  record_.front_end = std::string(front_end);
  record_.test_mode = test_mode;
}

RunRecord RunRecorder::Finish(const ImportResult& result) {
  // Finish fills a copy, so the recorder's own record keeps only its start data; each call appends
  // another record with the same start.
  RunRecord record = record_;
  record.ended = clock_.Now();
  record.duration_seconds = SecondsSince(started_);
  record.outcome = std::string(RunOutcomeName(result.outcome));
  record.reason = result.reason;
  // Without statistics the record keeps zero counters and no facilities.
  if (result.statistics) record.statistics = *result.statistics;
  AppendRunRecord(record);
  return record;
}

}  // namespace k27305
