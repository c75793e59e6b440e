/*
 * Collects what an import run would store instead of writing it. The factory hands every run an
 * ExpectationWriter bound to the same ExpectedSlots map. Each value or comment the run passes
 * lands in the entry keyed by facility, variable id and normalized slot time. A value write
 * replaces that entry's number, text and approval, while a comment write replaces only its
 * comment. The writer keeps nothing but the map and reports empty results.
 */
#include "import/reconcile_expectation.h"

#include "target/common_facility_writer.h"

namespace k27305 {
namespace {

// The writer cuts longer comments to this many characters.
constexpr std::size_t kMaxCommentLength = 2000;

class ExpectationWriter final : public ImportWriter {
 public:
  explicit ExpectationWriter(ExpectedSlots& into) : into_(into) {}

  bool WriteValue(const CommonTypeVarRec& var, DateTime slot_date, double number, std::string_view value_text,
                  int approval, const HashTable<std::string>*, DateTime,
                  const CommonTypeLimsMatchRec&) override {
    ExpectedSlot& slot = SlotOf(var, slot_date);
    slot.number = number;
    slot.value_text = std::string(value_text);
    slot.approval = approval;
    return true;
  }

  bool WriteComment(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                    const HashTable<std::string>*) override {
    // substr keeps at most kMaxCommentLength characters, and a shorter comment passes whole.
    SlotOf(var, slot_date).comment = std::string(comment.substr(0, kMaxCommentLength));
    return true;
  }

  void DestroyConnection() override {}
  WriteResults Results() const override { return {}; }
  bool IsDatabase() const override { return false; }
  bool WritesLogbookEntries() const override { return false; }

 private:
  ExpectedSlot& SlotOf(const CommonTypeVarRec& var, DateTime slot_date) {
    // The slot time is normalized for the variable's type before it becomes the key, so records
    // the writer would put into one slot meet in one entry.
    const DateTime slot = CommonFacilityWriter::NormalizeDateForVarType(slot_date, var.gVarType());
    auto [it, added] = into_.try_emplace(ExpectedSlotKey{var.gFacilID(), var.gID(), slot.SerialSeconds()});
    // try_emplace leaves an existing entry untouched, so the variable's details are filled only on
    // the first write to a slot.
    if (added) {
      it->second.facility = var.gFacilID();
      it->second.varid = var.gID();
      it->second.var_number = var.gNumber();
      it->second.var_name = var.gName();
      it->second.var_type = var.gVarType();
      it->second.slot = slot;
    }
    return it->second;
  }

  ExpectedSlots& into_;
};

class ExpectationWriterFactory final : public ImportWriterFactory {
 public:
  explicit ExpectationWriterFactory(ExpectedSlots& into) : into_(into) {}
  std::unique_ptr<ImportWriter> Create(const std::string&, DateTime, bool) override {
    return std::make_unique<ExpectationWriter>(into_);
  }

 private:
  ExpectedSlots& into_;
};

}  // namespace

std::unique_ptr<ImportWriterFactory> MakeExpectationWriterFactory(ExpectedSlots& into) {
  return std::make_unique<ExpectationWriterFactory>(into);
}

}  // namespace k27305
