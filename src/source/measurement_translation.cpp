/*
 * Turns cloud platform answers into source records. Standard measurements are taken in two passes:
 * TakeStandardMeasurements appends each record with raw ids and notes its position in unfinished_,
 * and FinishMeasurements then replaces option ids and user ids with texts from reference_, moves
 * note symbols into the result and logs each record. AddStandardMeasurements runs both passes on a
 * separate translator and copies the results out. Location log entries are finished in one pass
 * and skipped when logbook_seen_ already holds their time and location.
 */
#include "source/measurement_translation.h"

#include "log/app_log.h"
#include "log/log_activity.h"
#include "source/answer_json.h"
#include "source/nimbra_time.h"
#include "util/number_text.h"
#include "util/text.h"
#include "util/time_utils.h"

namespace k27305 {
namespace {

constexpr std::string_view kMeasurements = "GetStandardMeasurements";
constexpr std::string_view kLogEntries = "GetLocLogEntries";
// Change times less than 15 minute boundaries away from the collection time replace it.
constexpr std::int64_t kChangeWindowMinutes = 15;
constexpr int kRecordLogLevel = 9;

std::int64_t MinuteNumber(DateTime time) {
  const std::int64_t seconds = time.SerialSeconds();
  // Floor division into whole minutes, also for negative serial seconds: -61 s gives -((61 + 59) /
  // 60) = -2, not the -1 of plain division.
  return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

// The value of a measurement as taken: the float value (its text form when the number is 0), else the option
// value's id (`option` is set: its text comes with the reference's option values), else the text value, else
// empty.
std::string TakenValue(const JsonObject& measurement, bool& option) {
  option = false;
  if (const JsonValue* number = Member(measurement, "vf")) {
    const std::string text = ScalarText(*number, "GetStandardMeasurements answer: member \"vf\"");
    const auto parsed = number->IsNumber() ? std::optional<double>(number->AsNumber()) : ParseDouble(text);
    // A zero, whether numeric or parsed from text, gives way to the text in "v" when that member
    // exists.
    if (parsed && *parsed == 0) {
      if (const JsonValue* as_text = Member(measurement, "v")) {
        return ScalarText(*as_text, "GetStandardMeasurements answer: member \"v\"");
      }
    }
    // A numeric "vf" is reformatted in shortest form; a text "vf" is returned as written even when
    // it parses, so "1.50" stays "1.50".
    return parsed && number->IsNumber() ? FormatShortest(*parsed) : text;
  }
  if (Member(measurement, "vpo") != nullptr) {
    option = true;
    return MemberText(measurement, "vpo", kMeasurements);
  }
  return MemberText(measurement, "wt", kMeasurements);
}

}  // namespace

// The first listed symbol that is the whole trimmed note, or its first word, moves to the front of
// value: with symbol "<", value "5" and note " < see lab ", value becomes "<5" and note "see lab".
// Empty symbols are skipped; a note that matches none is left untrimmed.
void ApplyNoteSymbol(std::string& value, std::string& note, const std::vector<std::string>& symbols) {
  const std::string_view trimmed = TrimmedView(note);
  if (trimmed.empty()) return;
  for (const std::string& symbol : symbols) {
    if (symbol.empty()) continue;
    if (trimmed == symbol) {
      value = symbol + value;
      note.clear();
      return;
    }
    if (trimmed.size() > symbol.size() && trimmed.substr(0, symbol.size()) == symbol &&
        trimmed[symbol.size()] == ' ') {
      value = symbol + value;
      note = Trimmed(trimmed.substr(symbol.size() + 1));
      return;
    }
  }
}

bool ChangeTimeReplacesCollected(DateTime collected, DateTime changed) {
  // Counts minute boundaries, not elapsed seconds: collected 10:00:59 and changed 10:15:00 are 15
  // apart and not replaced, though only 14 min 1 s apart, while 10:00:00 and 10:14:59 are 14 apart
  // and replaced. Either direction counts.
  const std::int64_t boundaries = MinuteNumber(changed) - MinuteNumber(collected);
  return boundaries < kChangeWindowMinutes && boundaries > -kChangeWindowMinutes;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Adds '\r' only before a '\n' not already preceded by one, so "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void LogSourceRecord(const CommonTypeLimsMatchRec& record, std::size_t number, int level) {
  // Returns before any text is built when the level is not logged.
  if (!AppLog().ShouldLog(level)) return;
  AppLog().WriteLog("Values received from datafile (" + std::to_string(number) + "):", level);
  AppLog().WriteLog("****** Location: " + record.LimsLocation + ", Analyte: " + record.LimsTest +
                        ", Date: " + VariantText(record.LimsCollectedDate) +
                        ", Result: " + VariantText(record.LimsResult) + ", Units: " + VariantText(record.LimsUnits) +
                        ", Qualifier: " + VariantText(record.LimsResultFLAG),
                    level);
}

void LogSourceRecord(const SourceRecords& records, std::size_t position, int level) {
  // Numbers are 1-based in the log.
  if (AppLog().ShouldLog(level)) LogSourceRecord(records.Whole(position), position + 1, level);
}

void MeasurementTranslator::TakeStandardMeasurements(const JsonValue& answer, SourceRecords& records) {
  const JsonArray& items = AnswerItems(answer, kMeasurements);
  for (std::size_t i = 0; i < items.size(); ++i) {
    TakeMeasurement(AnswerObject(items[i], kMeasurements, i), i, records);
  }
}

void MeasurementTranslator::TakeMeasurement(const JsonObject& measurement, std::size_t position,
                                            SourceRecords& records) {
  // The location parameter and the time stamp are taken by position, as the two members that
  // follow "id" in the text whatever their names; an object without two members after "id" is
  // logged and skipped.
  const std::ptrdiff_t id_at = measurement.IndexOf("id");
  if (id_at < 0 || static_cast<std::size_t>(id_at) + 2 >= measurement.size()) {
    LogActivity("Standard measurement " + std::to_string(position + 1) +
                    " passed over: it has no \"id\" followed by a location parameter and a time stamp",
                0);
    return;
  }
  const std::size_t at = static_cast<std::size_t>(id_at);
  const std::string id = ScalarText(measurement[at].value, "GetStandardMeasurements answer: \"id\"");
  const std::string lp_id = ScalarText(measurement[at + 1].value, "GetStandardMeasurements answer: location parameter");
  const std::string stamp = ScalarText(measurement[at + 2].value, "GetStandardMeasurements answer: time stamp");
  const auto collected_utc = ReadPlatformUtc(stamp);
  if (!collected_utc) {
    LogActivity("Standard measurement " + id + " passed over: its time stamp '" + stamp + "' is not a date", 0);
    return;
  }

  SourceRecords::Record record;
  Unfinished unfinished;
  // records.size() before Append is the index the new record will take; FinishMeasurements uses
  // it, so records must not be reordered or replaced in between.
  unfinished.position = records.size();
  record.collected = UtcToLocal(*collected_utc);
  record.result = TakenValue(measurement, unfinished.option);
  record.has_result = true;
  // Only the raw user id is stored here; FinishMeasurements swaps it for the user name.
  if (Member(measurement, "mu") != nullptr) record.audit_user = records.Intern(MemberText(measurement, "mu", kMeasurements));
  // A change time that does not read as a date leaves audit_time unset and collected as it is.
  if (const auto changed = ReadPlatformUtc(MemberText(measurement, "mt", kMeasurements))) {
    const DateTime changed_local = UtcToLocal(*changed);
    record.audit_time = changed_local;
    if (ChangeTimeReplacesCollected(record.collected, changed_local)) record.collected = changed_local;
  }
  record.comment = records.Intern(TrimmedView(MemberText(measurement, "n", kMeasurements)));
  // An unknown location parameter leaves location, test and units unset.
  if (const SourceLocationParameter* lp = reference_.FindLocationParameter(lp_id)) {
    record.location = records.Intern(reference_.LocationName(lp->location_id));
    record.test = records.Intern(reference_.ParameterName(lp->key_name));
    record.units = records.Intern(lp->unit);
  }
  records.Append(std::move(record));
  // unfinished_ holds positions into this records object, so FinishMeasurements must be called
  // with the same one.
  unfinished_.push_back(std::move(unfinished));
}

void MeasurementTranslator::FinishMeasurements(SourceRecords& records) {
  for (const Unfinished& unfinished : unfinished_) {
    SourceRecords::Record& record = records[unfinished.position];
    // option marks a result that is still an option value id.
    if (unfinished.option) record.result = reference_.OptionText(record.result);
    const std::uint32_t user_id = record.audit_user;
    // An absent user (kNone) is interned as empty text; otherwise the id text is replaced by the
    // reference's user name.
    record.audit_user =
        records.Intern(user_id == SourceRecords::kNone ? "" : reference_.UserName(records.Text(user_id)));
    // Copied out because ApplyNoteSymbol edits it, and the result is interned anew.
    std::string note = records.Text(record.comment);
    ApplyNoteSymbol(record.result, note, reference_.Symbols());
    record.comment = records.Intern(note);
    LogSourceRecord(records, unfinished.position, kRecordLogLevel);
  }
  // Cleared so that a later round does not revisit these positions.
  unfinished_.clear();
}

void MeasurementTranslator::AddStandardMeasurements(const JsonValue& answer,
                                                    std::vector<CommonTypeLimsMatchRec>& records) {
  // A separate translator and record set leave this object's unfinished_ untouched; only the
  // finished records are copied out.
  MeasurementTranslator taking(reference_);
  SourceRecords taken;
  taking.TakeStandardMeasurements(answer, taken);
  taking.FinishMeasurements(taken);
  for (std::size_t i = 0; i < taken.size(); ++i) records.push_back(taken.Whole(i));
}

void MeasurementTranslator::AddLocationLogEntries(const JsonValue& answer,
                                                  std::vector<CommonTypeLimsMatchRec>& records) {
  SourceRecords added;
  // Goes through this object's logbook_seen_, so entries already seen in earlier calls are skipped
  // here too.
  AddLocationLogEntries(answer, added);
  for (std::size_t i = 0; i < added.size(); ++i) records.push_back(added.Whole(i));
}

void MeasurementTranslator::AddLocationLogEntries(const JsonValue& answer, SourceRecords& records) {
  const JsonArray& items = AnswerItems(answer, kLogEntries);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& entry = AnswerObject(items[i], kLogEntries, i);
    // Entries without a "LogEntry" member are skipped with no log line.
    if (Member(entry, "LogEntry") == nullptr) continue;
    const std::string stamp = MemberText(entry, "TimeStamp", kLogEntries);
    const auto utc = ReadPlatformUtc(stamp);
    if (!utc) {
      LogActivity("Location log entry " + MemberText(entry, "Id", kLogEntries) + " passed over: its time stamp '" +
                      stamp + "' is not a date",
                  0);
      continue;
    }
    SourceRecords::Record record;
    record.collected = UtcToLocal(*utc);
    const std::string location = reference_.LocationName(MemberText(entry, "LocationId", kLogEntries));
    // The key is the collection time in serial seconds plus the location name; a second entry with
    // the same pair is dropped even when its text differs.
    if (!logbook_seen_.emplace(record.collected.SerialSeconds(), location).second) continue;
    record.location = records.Intern(location);
    // Every log entry gets the test name "LOGBOOK".
    record.test = records.Intern("LOGBOOK");
    record.comment = records.Intern(WithCrLf(MemberText(entry, "LogEntry", kLogEntries)));
    records.Append(std::move(record));
    // The record just appended is at size() - 1.
    LogSourceRecord(records, records.size() - 1, kRecordLogLevel);
  }
}

}  // namespace k27305
