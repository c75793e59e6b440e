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
constexpr std::int64_t kChangeWindowMinutes = 15;
constexpr int kRecordLogLevel = 9;

std::int64_t MinuteNumber(DateTime time) {
  const std::int64_t seconds = time.SerialSeconds();
  return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

// The value text of a measurement: the float value (its text form when the number is 0), else the option
// value's text, else the text value, else empty.
std::string MeasurementValue(const JsonObject& measurement, const NimbraReference& reference) {
  if (const JsonValue* number = Member(measurement, "vf")) {
    const std::string text = ScalarText(*number, "GetStandardMeasurements answer: member \"vf\"");
    const auto parsed = number->IsNumber() ? std::optional<double>(number->AsNumber()) : ParseDouble(text);
    if (parsed && *parsed == 0) {
      if (const JsonValue* as_text = Member(measurement, "v")) {
        return ScalarText(*as_text, "GetStandardMeasurements answer: member \"v\"");
      }
    }
    return parsed && number->IsNumber() ? FormatShortest(*parsed) : text;
  }
  if (Member(measurement, "vpo") != nullptr) {
    return reference.OptionText(MemberText(measurement, "vpo", kMeasurements));
  }
  return MemberText(measurement, "wt", kMeasurements);
}

}  // namespace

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
  const std::int64_t boundaries = MinuteNumber(changed) - MinuteNumber(collected);
  return boundaries < kChangeWindowMinutes && boundaries > -kChangeWindowMinutes;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void LogSourceRecord(const CommonTypeLimsMatchRec& record, std::size_t number, int level) {
  if (!AppLog().ShouldLog(level)) return;
  AppLog().WriteLog("Values received from datafile (" + std::to_string(number) + "):", level);
  AppLog().WriteLog("****** Location: " + record.LimsLocation + ", Analyte: " + record.LimsTest +
                        ", Date: " + VariantText(record.LimsCollectedDate) +
                        ", Result: " + VariantText(record.LimsResult) + ", Units: " + VariantText(record.LimsUnits) +
                        ", Qualifier: " + VariantText(record.LimsResultFLAG),
                    level);
}

void MeasurementTranslator::AddStandardMeasurements(const JsonValue& answer,
                                                    std::vector<CommonTypeLimsMatchRec>& records) {
  const JsonArray& items = AnswerItems(answer, kMeasurements);
  records.reserve(records.size() + items.size());
  for (std::size_t i = 0; i < items.size(); ++i) AddMeasurement(AnswerObject(items[i], kMeasurements, i), i, records);
}

void MeasurementTranslator::AddMeasurement(const JsonObject& measurement, std::size_t position,
                                           std::vector<CommonTypeLimsMatchRec>& records) const {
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

  CommonTypeLimsMatchRec record;
  record.LimsCollectedDate = UtcToLocal(*collected_utc);
  std::string value = MeasurementValue(measurement, reference_);
  if (Member(measurement, "mu") != nullptr) {
    record.LimsAuditUser = reference_.UserName(MemberText(measurement, "mu", kMeasurements));
  } else {
    record.LimsAuditUser = std::string();
  }
  if (const auto changed = ReadPlatformUtc(MemberText(measurement, "mt", kMeasurements))) {
    const DateTime changed_local = UtcToLocal(*changed);
    record.LimsAuditTimeStamp = changed_local;
    if (ChangeTimeReplacesCollected(record.LimsCollectedDate, changed_local)) record.LimsCollectedDate = changed_local;
  }
  std::string note(TrimmedView(MemberText(measurement, "n", kMeasurements)));
  ApplyNoteSymbol(value, note, reference_.Symbols());

  if (const SourceLocationParameter* lp = reference_.FindLocationParameter(lp_id)) {
    record.LimsLocation = reference_.LocationName(lp->location_id);
    record.LimsTest = reference_.ParameterName(lp->key_name);
    record.LimsUnits = lp->unit;
  } else {
    record.LimsUnits = std::string();
  }
  record.LimsResult = std::move(value);
  record.LimsResultStatus = 1.0;
  record.LIMSResultComment = std::move(note);
  records.push_back(std::move(record));
  LogSourceRecord(records.back(), records.size(), kRecordLogLevel);
}

void MeasurementTranslator::AddLocationLogEntries(const JsonValue& answer,
                                                  std::vector<CommonTypeLimsMatchRec>& records) {
  const JsonArray& items = AnswerItems(answer, kLogEntries);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& entry = AnswerObject(items[i], kLogEntries, i);
    if (Member(entry, "LogEntry") == nullptr) continue;
    const std::string stamp = MemberText(entry, "TimeStamp", kLogEntries);
    const auto utc = ReadPlatformUtc(stamp);
    if (!utc) {
      LogActivity("Location log entry " + MemberText(entry, "Id", kLogEntries) + " passed over: its time stamp '" +
                      stamp + "' is not a date",
                  0);
      continue;
    }
    CommonTypeLimsMatchRec record;
    record.LimsCollectedDate = UtcToLocal(*utc);
    record.LimsLocation = reference_.LocationName(MemberText(entry, "LocationId", kLogEntries));
    if (!logbook_seen_.emplace(record.LimsCollectedDate.SerialSeconds(), record.LimsLocation).second) continue;
    record.LimsTest = "LOGBOOK";
    record.LimsUnits = std::string();
    record.LimsResultStatus = 1.0;
    record.LIMSResultComment = WithCrLf(MemberText(entry, "LogEntry", kLogEntries));
    records.push_back(std::move(record));
    LogSourceRecord(records.back(), records.size(), kRecordLogLevel);
  }
}

}  // namespace k27305
