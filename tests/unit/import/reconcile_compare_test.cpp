/*
 * Runs CompareSlot over one table of expected and stored slot pairs and checks both the outcome it
 * picks and the hold rule behind it. The cases cover equality, missing values and comments, and
 * differing values, texts and comments. They also cover the three hold-back rules: a lock date, a
 * stored approval above the interface's, and the don't-overwrite setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/reconcile_comparison.h"

namespace k27305 {
namespace {

// Every expected slot falls on this date, so a lock date after it applies and one in 2000 does
// not.
const DateTime kSlot = DateTime::FromParts(2024, 3, 10);

// Builds an expected slot for facility FAC1, variable 1 of type P. The number is empty for a
// comment-only slot, and approval is the level the interface writes at.
ExpectedSlot Expect(std::optional<double> number, std::string text, std::optional<std::string> comment,
                    int approval = 1) {
  ExpectedSlot slot;
  slot.facility = "FAC1";
  slot.varid = 1;
  slot.var_type = "P";
  slot.slot = kSlot;
  slot.number = number;
  slot.value_text = std::move(text);
  slot.approval = approval;
  slot.comment = std::move(comment);
  return slot;
}

// The first field follows number.has_value(), so StoredSlot{} stands for a slot with nothing
// stored.
StoredSlot Stored(std::optional<double> number, std::string text, int status = 1,
                  std::optional<std::string> comment = std::nullopt) {
  return {number.has_value(), number, std::move(text), status, std::move(comment)};
}

TEST(ReconcileCompare, EachSlotGetsItsOutcomeAndRule) {
  struct Case {
    const char* name;
    ExpectedSlot expected;
    StoredSlot stored;
    WriteRules rules;
    SlotOutcome outcome;
    HoldRule rule;
  };
  // Each WriteRules pair is a lock date and the don't-overwrite switch. plain has an early lock
  // date, locked has one past the slot date, and keep protects stored values.
  const WriteRules plain{DateTime::FromParts(2000, 1, 1), false};
  const WriteRules locked{DateTime::FromParts(2024, 3, 11), false};
  const WriteRules keep{DateTime::FromParts(2000, 1, 1), true};
  // Trailing spaces in stored text are ignored ('1.50 ' equals '1.50'), but text still counts when
  // the numbers agree. A lock date holds back only slots that would change. A stored status above
  // the expected approval holds a slot back, and an equal status does not. Don't-overwrite holds
  // back any stored slot, even one differing only in its comment, yet writes into an empty slot.
  const std::vector<Case> cases = {
      {"equal", Expect(1.5, "1.50", std::nullopt), Stored(1.5, "1.50 "), plain, SlotOutcome::kEqual,
       HoldRule::kNone},
      {"equal with comment", Expect(1.5, "1.50", "ok"), Stored(1.5, "1.50", 1, "ok"), plain,
       SlotOutcome::kEqual, HoldRule::kNone},
      {"missing value", Expect(1.5, "1.50", std::nullopt), StoredSlot{}, plain, SlotOutcome::kMissing,
       HoldRule::kNone},
      {"missing comment-only slot", Expect(std::nullopt, "", "note"), StoredSlot{}, plain,
       SlotOutcome::kMissing, HoldRule::kNone},
      {"different value", Expect(1.5, "1.50", std::nullopt), Stored(9.0, "9.00"), plain,
       SlotOutcome::kDifferentValue, HoldRule::kNone},
      {"different text", Expect(1, "ON", std::nullopt), Stored(1, "OFF"), plain, SlotOutcome::kDifferentValue,
       HoldRule::kNone},
      {"different comment", Expect(1.5, "1.50", "new"), Stored(1.5, "1.50", 1, "old"), plain,
       SlotOutcome::kDifferentComment, HoldRule::kNone},
      {"comment missing beside an equal value", Expect(1.5, "1.50", "new"), Stored(1.5, "1.50"), plain,
       SlotOutcome::kDifferentComment, HoldRule::kNone},
      {"under the lock date", Expect(1.5, "1.50", std::nullopt), StoredSlot{}, locked, SlotOutcome::kHeldBack,
       HoldRule::kLockDate},
      {"equal under the lock date", Expect(1.5, "1.50", std::nullopt), Stored(1.5, "1.50"), locked,
       SlotOutcome::kEqual, HoldRule::kNone},
      {"approved beyond the interface", Expect(1.5, "1.50", std::nullopt, 1), Stored(2.0, "2.00", 2), plain,
       SlotOutcome::kHeldBack, HoldRule::kApprovalLevel},
      {"approved at the interface's level", Expect(1.5, "1.50", std::nullopt, 2), Stored(2.0, "2.00", 2),
       plain, SlotOutcome::kDifferentValue, HoldRule::kNone},
      {"don't overwrite a stored value", Expect(1.5, "1.50", "new"), Stored(2.0, "2.00"), keep,
       SlotOutcome::kHeldBack, HoldRule::kDontOverwrite},
      {"don't overwrite keeps the stored comment", Expect(1.5, "1.50", "new"), Stored(1.5, "1.50", 1, "old"),
       keep, SlotOutcome::kHeldBack, HoldRule::kDontOverwrite},
      {"don't overwrite writes where nothing is stored", Expect(1.5, "1.50", std::nullopt), StoredSlot{},
       keep, SlotOutcome::kMissing, HoldRule::kNone},
  };
  for (const Case& c : cases) {
    const SlotComparison result = CompareSlot(c.expected, c.stored, c.rules);
    // Outcomes and rules are compared by name, so a mismatch prints readable text.
    EXPECT_EQ(SlotOutcomeName(result.outcome), SlotOutcomeName(c.outcome)) << c.name;
    EXPECT_EQ(HoldRuleName(result.rule), HoldRuleName(c.rule)) << c.name;
  }
}

}  // namespace
}  // namespace k27305
