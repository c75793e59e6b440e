#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "source/common_type_lims_match_rec.h"
#include "source/json_value.h"
#include "source/nimbra_reference.h"
#include "source/source_records.h"

namespace k27305 {

// Turns the standard-measurement answers and the location log entries of one read into source records,
// with the reference tables of that read. Records are appended to the caller's list and logged.
//
// A read takes each measurement answer as it arrives, so that its text can go at once, and finishes the
// records once the reference holds the users, option values and value symbols.
class MeasurementTranslator {
 public:
  explicit MeasurementTranslator(const NimbraReference& reference) : reference_(reference) {}

  // One answer: a list of measurement objects whose "id" is followed by the location-parameter id and the
  // time stamp. A measurement without them, or with an unreadable time stamp, is logged and passed over. The
  // records' audit users, option texts and note symbols wait for FinishMeasurements.
  void TakeStandardMeasurements(const JsonValue& answer, SourceRecords& records);
  // Completes the records taken so far from the reference as it is now, and logs them.
  void FinishMeasurements(SourceRecords& records);
  bool HasUnfinished() const { return !unfinished_.empty(); }
  // The position of the first record taken and not finished (they follow each other to the end).
  std::size_t FirstUnfinished() const { return unfinished_.front().position; }
  // A list of {LocationId, TimeStamp, LogEntry}: one "LOGBOOK" record per entry with a text, except for
  // entries whose time and location this translator has already turned into a record.
  void AddLocationLogEntries(const JsonValue& answer, SourceRecords& records);

  // The same on whole records, with a reference that is already complete.
  void AddStandardMeasurements(const JsonValue& answer, std::vector<CommonTypeLimsMatchRec>& records);
  void AddLocationLogEntries(const JsonValue& answer, std::vector<CommonTypeLimsMatchRec>& records);

 private:
  // What a taken record still needs from the reference.
  struct Unfinished {
    std::size_t position;  // in the records
    std::string user_id;   // of "mu"; empty when absent
    bool has_user = false;
    bool option = false;  // the result holds an option value id
  };

  void TakeMeasurement(const JsonObject& measurement, std::size_t position, SourceRecords& records);

  const NimbraReference& reference_;
  std::vector<Unfinished> unfinished_;
  std::set<std::pair<std::int64_t, std::string>> logbook_seen_;  // collected date, location
};

// A value symbol that the note carries ("<", or "ND" followed by a blank and more text) goes in front of
// the value, and the note keeps the rest. The first symbol in list order that fits wins.
void ApplyNoteSymbol(std::string& value, std::string& note, const std::vector<std::string>& symbols);

// True when fewer than 15 minute boundaries lie between the two times, in either direction: the change
// time then stands for the collection time.
bool ChangeTimeReplacesCollected(DateTime collected, DateTime changed);

// Line breaks as CR LF.
std::string WithCrLf(std::string_view text);

// The two log lines of one record (number counted from 1), at `level`.
void LogSourceRecord(const CommonTypeLimsMatchRec& record, std::size_t number, int level);
void LogSourceRecord(const SourceRecords& records, std::size_t position, int level);

}  // namespace k27305
