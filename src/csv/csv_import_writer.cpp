/*
 * Adapts CommonFacilityWriterCSV to the ImportWriter interface for CSV output. The factory makes
 * one writer per facility and gives it the clock's time at creation, the facility id, the lock
 * date and the test mode. It also hands every writer the same CsvOutputRun, which it owns, so all
 * writers of one factory share one record of the files already opened.
 */
#include "csv/csv_import_writer.h"

#include <utility>

namespace k27305 {
namespace {

// A file is written once: no retries, no "don't overwrite" test, no bench update.
class CsvImportWriter final : public ImportWriter {
 public:
  CsvImportWriter(const CsvOutputSettings& settings, DateTime now, CsvOutputRun& run)
      : writer_(settings, now, run) {}

  CommonFacilityWriterCSV& Writer() { return writer_; }

  // The match record is not used; location and test come from the variable's LIMS fields.
  bool WriteValue(const CommonTypeVarRec& var, DateTime slot_date, double number, std::string_view value_text,
                  int approval, const HashTable<std::string>* additional, DateTime collected_date,
                  const CommonTypeLimsMatchRec&) override {
    return writer_.WriteToCorvaneTessary(var.gVarType(), var.gID(), slot_date, number, value_text, approval,
                                         additional, var.gLimsLocation(), var.gLimsTest(), collected_date);
  }
  bool WriteComment(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                    const HashTable<std::string>* additional) override {
    return writer_.WriteCOMtoCorvaneTessary(var.gVarType(), var.gID(), slot_date, comment, additional);
  }
  void DestroyConnection() override { writer_.DestroyConnection(); }
  // Returns writer_ converted to WriteResults.
  WriteResults Results() const override { return writer_; }
  bool IsDatabase() const override { return false; }

 private:
  CommonFacilityWriterCSV writer_;
};

class CsvWriterFactory final : public ImportWriterFactory {
 public:
  CsvWriterFactory(const Clock& clock, CsvOutputSettings settings)
      : clock_(clock), settings_(std::move(settings)) {}

  std::unique_ptr<ImportWriter> Create(const std::string& facility, DateTime lock_date,
                                       bool test_mode) override {
    auto writer = std::make_unique<CsvImportWriter>(settings_, clock_.Now(), run_);
    writer->Writer().facilID(facility);
    writer->Writer().LockDate(lock_date);
    writer->Writer().TestMode(test_mode);
    return writer;
  }

 private:
  // Held by reference, so the clock must outlive the factory.
  const Clock& clock_;
  CsvOutputSettings settings_;
  // One per factory: every writer made by Create is given this same object.
  CsvOutputRun run_;
};

}  // namespace

std::unique_ptr<ImportWriterFactory> MakeCsvWriterFactory(const Clock& clock, CsvOutputSettings settings) {
  return std::make_unique<CsvWriterFactory>(clock, std::move(settings));
}

}  // namespace k27305
