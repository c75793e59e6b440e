/*
 * Compares what an import meant to write with what the target tables hold, and names each slot's
 * result. ReadStoredSlots loads stored rows and comments per table over the date span of the given
 * slots, keyed by facility, variable and slot time. CompareSlot judges one expected slot against
 * its stored slot. Where a difference is one the write rules (lock date, approval level, don't
 * overwrite) would have kept, it is reported as held back.
 */
#include "import/reconcile_comparison.h"

#include <algorithm>
#include <cmath>

#include "odbc/bound_sql.h"
#include "odbc/odbc_connection.h"
#include "target/data_dd_int.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// The tolerance is 1e-9 times the larger magnitude, never less than an absolute 1e-9; e.g. 1000
// and 1000.0000005 agree, since 5e-7 ≤ 1e-6. A missing stored number never agrees.
bool SameNumber(std::optional<double> stored, double expected) {
  if (!stored) return false;
  const double scale = std::max({1.0, std::fabs(*stored), std::fabs(expected)});
  return std::fabs(*stored - expected) <= 1e-9 * scale;
}

bool ValueAgrees(const ExpectedSlot& expected, const StoredSlot& stored) {
  // A slot with no expected number has no value to check, so only its comment can differ.
  if (!expected.number) return true;
  return stored.has_value && SameNumber(stored.number, *expected.number) &&
         Trimmed(stored.value_text) == Trimmed(expected.value_text);
}

bool CommentAgrees(const ExpectedSlot& expected, const StoredSlot& stored) {
  if (!expected.comment) return true;
  // An expected comment needs a stored one; both are compared after Trimmed.
  return stored.comment && Trimmed(*stored.comment) == Trimmed(*expected.comment);
}

SlotComparison Judged(const ExpectedSlot& expected, const StoredSlot& stored, SlotOutcome outcome,
                      HoldRule rule = HoldRule::kNone) {
  return {expected, stored, outcome, rule};
}

// The table a variable's values land in: the daily table, or the detail table of its number of values a day
// as the detail procedures name it (a family without a detail table of its own uses the hourly one).
std::string StoredValueTable(std::string_view var_type) {
  // One reading a day or fewer lands in DATATBL; more readings pick the DATADD table named by
  // DetailCodeForIntervals.
  const int per_day = VarTypeReadingsPerDay(var_type);
  return per_day <= 1 ? std::string("DATATBL") : "DATADD" + DetailCodeForIntervals(per_day);
}

// The range of slot dates per table.
struct TableRange {
  DateTime first;
  DateTime last;
};

std::map<std::string, TableRange> RangesByTable(const std::vector<const ExpectedSlot*>& slots) {
  std::map<std::string, TableRange> ranges;
  for (const ExpectedSlot* slot : slots) {
    const std::string table = StoredValueTable(slot->var_type);
    // The first slot of a table opens its range and later ones widen it, so one query per table
    // covers all of that table's slots.
    auto [it, added] = ranges.try_emplace(table, TableRange{slot->slot, slot->slot});
    if (!added) {
      it->second.first = std::min(it->second.first, slot->slot);
      it->second.last = std::max(it->second.last, slot->slot);
    }
  }
  return ranges;
}

}  // namespace

std::string_view SlotOutcomeName(SlotOutcome outcome) {
  switch (outcome) {
    case SlotOutcome::kEqual:
      return "equal";
    case SlotOutcome::kMissing:
      return "missing";
    case SlotOutcome::kDifferentValue:
      return "different value";
    case SlotOutcome::kDifferentComment:
      return "different comment";
    case SlotOutcome::kHeldBack:
      return "held back";
  }
  return "";
}

std::string_view HoldRuleName(HoldRule rule) {
  switch (rule) {
    case HoldRule::kNone:
      return "";
    case HoldRule::kLockDate:
      return "lock date";
    case HoldRule::kApprovalLevel:
      return "approval level";
    case HoldRule::kDontOverwrite:
      return "don't overwrite";
  }
  return "";
}

SlotComparison CompareSlot(const ExpectedSlot& expected, const StoredSlot& stored, const WriteRules& rules) {
  const bool value_agrees = ValueAgrees(expected, stored);
  if (value_agrees && CommentAgrees(expected, stored)) return Judged(expected, stored, SlotOutcome::kEqual);
  // The lock date is tested before anything else that differs, so an older slot is reported as
  // held back even when nothing is stored.
  if (expected.slot < rules.lock_date)
    return Judged(expected, stored, SlotOutcome::kHeldBack, HoldRule::kLockDate);
  // For a differing value the order is: nothing stored, then don't overwrite, then a stored status
  // above the expected approval.
  if (!value_agrees) {
    if (!stored.has_value) return Judged(expected, stored, SlotOutcome::kMissing);
    if (rules.dont_overwrite)
      return Judged(expected, stored, SlotOutcome::kHeldBack, HoldRule::kDontOverwrite);
    if (stored.status > expected.approval) {
      return Judged(expected, stored, SlotOutcome::kHeldBack, HoldRule::kApprovalLevel);
    }
    return Judged(expected, stored, SlotOutcome::kDifferentValue);
  }
  // Reached only when the value agrees; a comment-only slot with no stored comment counts as
  // missing.
  if (!stored.comment && !expected.number) return Judged(expected, stored, SlotOutcome::kMissing);
  // Don't overwrite holds back a comment change only when a value is already stored.
  if (rules.dont_overwrite && stored.has_value) {
    return Judged(expected, stored, SlotOutcome::kHeldBack, HoldRule::kDontOverwrite);
  }
  return Judged(expected, stored, SlotOutcome::kDifferentComment);
}

std::map<ExpectedSlotKey, StoredSlot> ReadStoredSlots(OdbcConnection& connection,
                                                      const std::vector<const ExpectedSlot*>& slots) {
  std::map<ExpectedSlotKey, StoredSlot> stored;
  if (slots.empty()) return stored;
  const std::string facility = slots.front()->facility;
  // A row without a varid or datestamp is keyed under 0 or the default DateTime.
  const auto key_of = [&](const OdbcRecordset& rows) {
    return ExpectedSlotKey{facility, static_cast<std::int32_t>(rows.Int64("varid").value_or(0)),
                           rows.Date("datestamp").value_or(DateTime()).SerialSeconds()};
  };
  // Table names come from the program's own type table, never from outside.
  for (const auto& [table, range] : RangesByTable(slots)) {
    const std::vector<DbValue> between = {range.first, range.last};
    for (OdbcRecordset rows = QueryBound(connection,
                                         "SELECT varid, datestamp, curvalue, textvalue, status FROM " +
                                             table + " WHERE datestamp >= ? AND datestamp <= ?",
                                         between);
         !rows.Eof(); rows.MoveNext()) {
      StoredSlot& slot = stored[key_of(rows)];
      slot.has_value = true;
      slot.number = rows.Double("curvalue");
      slot.value_text = rows.Text("textvalue").value_or("");
      slot.status = static_cast<int>(rows.Int64("status").value_or(0));
    }
    // Comments come from the same table name with "_C" appended, over the same span.
    for (OdbcRecordset rows = QueryBound(
             connection,
             "SELECT varid, datestamp, comment FROM " + table + "_C WHERE datestamp >= ? AND datestamp <= ?",
             between);
         !rows.Eof(); rows.MoveNext()) {
      // Indexing creates the entry, so a comment row without a value row yields a slot whose
      // has_value stays false.
      stored[key_of(rows)].comment = rows.Text("comment").value_or("");
    }
  }
  return stored;
}

}  // namespace k27305
