#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "import/custom_source_match_finder.h"
#include "import/import_statistics.h"
#include "source/common_type_lims_match_rec.h"
#include "target/common_type_var.h"
#include "target/common_unit_convert.h"
#include "target/import_writer.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/hash_table.h"
#include "util/stop_request.h"
#include "util/variant.h"

namespace k27305 {

class CommonVarGatherer;
class CustomSource;
class OdbcConnection;

// One import run into the Tessary database: facility by facility, the source records of the facility's window
// are matched to variables, turned into values and comments and written, with retries on lost connections.
class CommonImport {
 public:
  // Writes into the Tessary value tables unless another writer factory is given (the CSV output).
  explicit CommonImport(const Clock& clock = DefaultClock(), const StopRequest& stop = AppStop(),
                        std::unique_ptr<ImportWriterFactory> writers = nullptr);
  ~CommonImport();
  CommonImport(const CommonImport&) = delete;
  CommonImport& operator=(const CommonImport&) = delete;

  // True when every facility was walked to its end; false when the catalogue could not be loaded, a write
  // gave up after its retries, or a stop was requested.
  bool StartImport(CommonVarGatherer& aVarGatgerer, bool TestMode);

  const ImportStatistics& Statistics() const { return stats_; }

 private:
  enum class RecordOutcome { kDone, kGiveUp };

  bool ImportFacility(const std::string& facility);
  bool WalkRecords(const std::string& facility);
  RecordOutcome HandleRecord(const CommonTypeLimsMatchRec& rec, const std::string& facility,
                             int record_number);
  bool WriteValueAndComment(const Variant& result, std::string_view comment, const CommonTypeVarRec& var,
                            DateTime slot_date, std::string_view source_units,
                            const HashTable<std::string>* additional, int approval, DateTime collected_date,
                            const CommonTypeLimsMatchRec& rec);
  bool WriteCommentOnly(std::string_view comment, const CommonTypeVarRec& var, DateTime slot_date);
  bool WriteCommentWithRetries(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                               const HashTable<std::string>* additional);
  // How often and how long apart a failed write is tried again; read once at the start of a run.
  struct TargetRetrySettings {
    int attempts = 0;
    std::string seconds_text;
    std::int64_t wait_ms = 0;
  };
  static TargetRetrySettings ReadTargetRetrySettings();
  // Runs `write` until it succeeds, destroying the writer's connection and waiting between tries.
  template <typename Write>
  bool RetryTargetWrite(Write write);
  bool ValueAlreadyStored(const CommonTypeVarRec& var, DateTime& date);
  // The run's own connection to a facility, for its stored-value tests and logbook entries: opened on first
  // use and kept while the run is in that facility; none when it cannot be opened.
  OdbcConnection* OwnConnection(std::string_view facility);
  void UpdateBenchSample(const CommonTypeVarRec& var, DateTime collected_date,
                         const CommonTypeLimsMatchRec& rec);
  std::optional<HashTable<std::string>> AdditionalInfo(const CommonTypeLimsMatchRec& rec,
                                                       const CommonTypeVarRec& var) const;
  void LogValueWrite(const CommonTypeVarRec& var, std::string_view value_text);
  void LogCommentWrite(const CommonTypeVarRec& var, std::string_view comment);
  std::string WriteLogPrefix(const CommonTypeVarRec& var);
  DateTime LockDateOf(const CommonTypeVarRec& var) const;
  void WriteLogbookEntry(int logbook_id, std::string_view facility, DateTime date, std::string_view comment);
  void FinishSource();

  const Clock& clock_;
  const StopRequest& stop_;
  CommonTypeVar catalogue_;
  LogbookXref declared_logbooks_;
  CommonVarGatherer* gatherer_ = nullptr;
  bool test_mode_ = false;
  bool dont_overwrite_ = false;
  std::unique_ptr<CustomSource> source_;
  std::unique_ptr<ImportWriterFactory> writers_;
  std::unique_ptr<ImportWriter> writer_;
  std::string own_facility_;
  std::unique_ptr<OdbcConnection> own_connection_;  // of own_facility_
  CommonUnitConvert converter_;
  ImportStatistics stats_;
  TargetRetrySettings target_retry_;
  DateTime prefix_date_;  // of prefix_date_text_, the date part of the last write log line
  std::string prefix_date_text_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace k27305
