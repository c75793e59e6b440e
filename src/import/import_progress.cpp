/*
 * Keeps one process-wide sink pointer in an atomic slot and forwards each report to it; a report
 * does nothing while no sink is set.
 */
#include "import/import_progress.h"

#include <atomic>

namespace k27305 {
namespace {

std::atomic<ImportProgressSink*>& SinkSlot() {
  // As a function-local static, the slot is initialised on first use, so registration does not
  // depend on the order of static initialisation.
  static std::atomic<ImportProgressSink*> sink{nullptr};
  return sink;
}

}  // namespace

void SetImportProgressSink(ImportProgressSink* sink) { SinkSlot() = sink; }

ImportProgressSink* CurrentImportProgressSink() { return SinkSlot(); }

void ReportFacilityStarted(int number, int count, std::string_view facility) {
  if (ImportProgressSink* sink = CurrentImportProgressSink()) sink->FacilityStarted(number, count, facility);
}

void ReportRecordsWalked(int walked, int read) {
  if (ImportProgressSink* sink = CurrentImportProgressSink()) sink->RecordsWalked(walked, read);
}

void ReportWritesDone(int logical_writes) {
  if (ImportProgressSink* sink = CurrentImportProgressSink()) sink->WritesDone(logical_writes);
}

}  // namespace k27305
