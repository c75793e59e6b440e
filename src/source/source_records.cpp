/*
 * Keeps source records compactly: location, test, units, audit user and comment texts are interned
 * once in a shared table and referenced by number. Append packs a whole record, Whole rebuilds one
 * from its position, and Clear empties both the records and the text table.
 */
#include "source/source_records.h"

#include <algorithm>

namespace k27305 {

// Starts through Clear, so the empty text is interned from the outset.
SourceRecords::SourceRecords() { Clear(); }

std::uint32_t SourceRecords::Intern(std::string_view text) {
  // A text already known returns its number; a new one gets the next index of texts_.
  const auto [found, added] =
      text_numbers_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.push_back(found->first);
  return found->second;
}

void SourceRecords::Append(const CommonTypeLimsMatchRec& record) {
  Record compact;
  compact.collected = record.LimsCollectedDate;
  // The audit time is kept only when the variant holds a DateTime; otherwise it stays unset.
  if (const auto* time = std::get_if<DateTime>(&record.LimsAuditTimeStamp)) compact.audit_time = *time;
  compact.location = Intern(record.LimsLocation);
  compact.test = Intern(record.LimsTest);
  compact.units = Intern(VariantText(record.LimsUnits));
  if (!IsNull(record.LimsAuditUser)) compact.audit_user = Intern(VariantText(record.LimsAuditUser));
  compact.has_result = !IsNull(record.LimsResult);
  // The result is not interned; has_result tells a null result from an empty text.
  compact.result = VariantText(record.LimsResult);
  compact.comment = Intern(record.LIMSResultComment);
  records_.push_back(std::move(compact));
}

CommonTypeLimsMatchRec SourceRecords::Whole(std::size_t position) const {
  const Record& compact = records_[position];
  CommonTypeLimsMatchRec record;
  record.LimsLocation = texts_[compact.location];
  record.LimsTest = texts_[compact.test];
  record.LimsCollectedDate = compact.collected;
  record.LimsUnits = texts_[compact.units];
  if (compact.has_result) record.LimsResult = compact.result;
  // The status is not stored: every rebuilt record gets 1.0.
  record.LimsResultStatus = 1.0;
  if (compact.audit_user != kNone) record.LimsAuditUser = texts_[compact.audit_user];
  if (compact.audit_time.IsSet()) record.LimsAuditTimeStamp = compact.audit_time;
  record.LIMSResultComment = texts_[compact.comment];
  return record;
}

void SourceRecords::SortByCollectedDate() {
  // Stable, so records with the same collected date keep their append order; positions taken
  // before the sort no longer name the same records.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const Record& a, const Record& b) { return a.collected < b.collected; });
}

void SourceRecords::Clear() {
  records_.clear();
  texts_.clear();
  text_numbers_.clear();
  // Interns the empty text again as number 0, as the constructor does.
  Intern("");
}

}  // namespace k27305
