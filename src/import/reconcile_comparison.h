#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/reconcile_expectation.h"
#include "util/date_time.h"

namespace k27305 {

class OdbcConnection;

// What the database holds in one slot.
struct StoredSlot {
  bool has_value = false;
  std::optional<double> number;
  std::string value_text;
  int status = 0;
  std::optional<std::string> comment;
};

enum class SlotOutcome { kEqual, kMissing, kDifferentValue, kDifferentComment, kHeldBack };
// The rule that kept an import from writing a slot.
enum class HoldRule { kNone, kLockDate, kApprovalLevel, kDontOverwrite };

// "equal", "missing", "different value", "different comment", "held back".
std::string_view SlotOutcomeName(SlotOutcome outcome);
// "", "lock date", "approval level", "don't overwrite".
std::string_view HoldRuleName(HoldRule rule);

// The rules of a facility's writes.
struct WriteRules {
  DateTime lock_date;           // nothing before it is written
  bool dont_overwrite = false;  // "OPTIONS\DONT_OVERWRITE_TESSARY" is "YES": a stored value is left alone
};

struct SlotComparison {
  ExpectedSlot expected;
  StoredSlot stored;
  SlotOutcome outcome = SlotOutcome::kEqual;
  HoldRule rule = HoldRule::kNone;
};

// Compares what an import would leave in a slot with what the slot holds. The value decides first; a slot
// whose value agrees is judged by its comment. A difference the import would not have repaired is held back
// by the first rule in the writer's order: the lock date, then don't-overwrite (a stored value keeps the
// value and the comment of its record), then the approval level of the stored value (values only).
SlotComparison CompareSlot(const ExpectedSlot& expected, const StoredSlot& stored, const WriteRules& rules);

// Reads what a facility's value and comment tables hold for the expected slots, with one range query per
// table. `slots` all belong to the facility of `connection`.
std::map<ExpectedSlotKey, StoredSlot> ReadStoredSlots(OdbcConnection& connection,
                                                      const std::vector<const ExpectedSlot*>& slots);

}  // namespace k27305
