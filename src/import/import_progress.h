#pragma once

#include <string_view>

namespace k27305 {

// Follows how far an import run has come: the facility it works on and the records walked of those read.
// Calls come from the thread that runs the import.
class ImportProgressSink {
 public:
  virtual ~ImportProgressSink() = default;
  // `number` counts from 1 up to `count`.
  virtual void FacilityStarted(int number, int count, std::string_view facility) = 0;
  // `walked` of the `read` records of the current facility are done.
  virtual void RecordsWalked(int walked, int read) = 0;
  // `logical_writes` values and comments have passed every check so far in this run.
  virtual void WritesDone(int /*logical_writes*/) {}
};

// Where import runs report their progress; nullptr (the default) means nowhere. Not owned; the sink must
// outlive its registration.
void SetImportProgressSink(ImportProgressSink* sink);
ImportProgressSink* CurrentImportProgressSink();

void ReportFacilityStarted(int number, int count, std::string_view facility);
void ReportRecordsWalked(int walked, int read);
void ReportWritesDone(int logical_writes);

}  // namespace k27305
