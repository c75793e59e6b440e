/*
 * Provides the database-backed ImportWriter and its factory. The factory keeps a clock reference
 * and the skip-unchanged flag, and Create builds one writer per facility. Each writer sets up a
 * CommonFacilityWriter with the facility, lock date, test mode and flag before any write can reach
 * it. Each override forwards to that writer, taking the type and identifier from the variable
 * record. Since the factory holds the clock only by reference, the clock must outlive the factory.
 */
#include "target/import_writer.h"
#include "target/common_facility_writer.h"
#include "util/clock.h"

namespace k27305 {
namespace {

class DatabaseImportWriter final : public ImportWriter {
 public:
  DatabaseImportWriter(const Clock& clock, const std::string& facility, DateTime lock_date, bool test_mode,
                       bool skip_unchanged_values)
      : writer_(clock) {
    // All four settings are applied here, so they are in force before the first write.
    writer_.facilID(facility);
    writer_.LockDate(lock_date);
    writer_.TestMode(test_mode);
    writer_.SkipUnchangedValues(skip_unchanged_values);
  }

  bool WriteValue(const CommonTypeVarRec& var, DateTime slot_date, double number, std::string_view value_text,
                  int approval, const HashTable<std::string>* additional, DateTime collected_date,
                  const CommonTypeLimsMatchRec& rec) override {
    return writer_.WriteToCorvaneTessary(var.gVarType(), var.gID(), slot_date, number, value_text, approval,
                                         additional, collected_date, rec);
  }
  bool WriteComment(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                    const HashTable<std::string>* additional) override {
    return writer_.WriteCOMtoCorvaneTessary(var.gVarType(), var.gID(), slot_date, comment, additional);
  }
  void DestroyConnection() override { writer_.DestroyConnection(); }
  void CollectedSpan(DateTime first, DateTime last) override { writer_.CollectedSpan(first, last); }
  // The CommonFacilityWriter is returned by value as a WriteResults.
  WriteResults Results() const override { return writer_; }
  // Always true for this writer.
  bool IsDatabase() const override { return true; }
  bool CheckDatesForQuillet(DateTime slot, DateTime entered) const override {
    return writer_.CheckDatesForQuillet(slot, entered);
  }
  bool WriteToQuillet(std::string_view type, int id, DateTime date, DateTime entered) override {
    return writer_.WriteToQuillet(type, id, date, entered);
  }

 private:
  CommonFacilityWriter writer_;
};

class DatabaseWriterFactory final : public ImportWriterFactory {
 public:
  // The clock is kept by reference and passed to every writer created.
  DatabaseWriterFactory(const Clock& clock, bool skip_unchanged_values)
      : clock_(clock), skip_unchanged_values_(skip_unchanged_values) {}
  std::unique_ptr<ImportWriter> Create(const std::string& facility, DateTime lock_date,
                                       bool test_mode) override {
    // Each call builds a new, separate writer, and the caller owns it.
    return std::make_unique<DatabaseImportWriter>(clock_, facility, lock_date, test_mode,
                                                  skip_unchanged_values_);
  }

 private:
  const Clock& clock_;
  bool skip_unchanged_values_;
};

}  // namespace

std::unique_ptr<ImportWriterFactory> MakeDatabaseWriterFactory(const Clock& clock,
                                                               bool skip_unchanged_values) {
  // Ownership of the factory passes to the caller.
  return std::make_unique<DatabaseWriterFactory>(clock, skip_unchanged_values);
}

}  // namespace k27305
