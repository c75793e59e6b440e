#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "source/common_type_lims_match_rec.h"
#include "target/common_type_var_rec.h"
#include "target/write_results.h"
#include "util/date_time.h"
#include "util/hash_table.h"

namespace k27305 {

// Where an import run stores one facility's values and comments: the Tessary value tables or a CSV file.
class ImportWriter {
 public:
  virtual ~ImportWriter() = default;

  virtual bool WriteValue(const CommonTypeVarRec& var, DateTime slot_date, double number, std::string_view value_text,
                          int approval, const HashTable<std::string>* additional, DateTime collected_date,
                          const CommonTypeLimsMatchRec& rec) = 0;
  virtual bool WriteComment(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                            const HashTable<std::string>* additional) = 0;
  virtual void DestroyConnection() = 0;
  // The values to come lie between these collected dates (a database writer then reads what is stored for
  // them at once).
  virtual void CollectedSpan(DateTime, DateTime) {}
  virtual WriteResults Results() const = 0;

  // A database writer retries lost connections, honours "don't overwrite" and updates bench samples; a file
  // writer does none of these.
  virtual bool IsDatabase() const = 0;
  // Whether the run writes the logbook entries of records that match no variable; a writer that only notes
  // what a run would write answers false.
  virtual bool WritesLogbookEntries() const { return true; }
  // Bench update of a value that is already stored (database writers only).
  virtual bool CheckDatesForQuillet(DateTime, DateTime) const { return false; }
  virtual bool WriteToQuillet(std::string_view, int, DateTime, DateTime) { return false; }
};

// Creates the writer of one facility.
class ImportWriterFactory {
 public:
  virtual ~ImportWriterFactory() = default;
  virtual std::unique_ptr<ImportWriter> Create(const std::string& facility, DateTime lock_date, bool test_mode) = 0;
};

// Writes into the facility's Tessary value tables; with `skip_unchanged_values`, values already stored as
// they would be written are not written again.
std::unique_ptr<ImportWriterFactory> MakeDatabaseWriterFactory(const class Clock& clock,
                                                               bool skip_unchanged_values = false);

}  // namespace k27305
