#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "import/import_progress.h"

namespace k27305::cli {

// How far an import has come, as the progress line shows it.
struct ImportProgressState {
  int facility_number = 0;
  int facility_count = 0;
  std::string facility;
  bool walking = false;    // the records of the current facility are read and being walked
  int walked = 0;          // records of the current facility done
  int read = 0;            // records read for the current facility
  int walked_total = 0;    // records done in the whole run
  int logical_writes = 0;  // values and comments written (or, in a test run, decided) so far
};

// "facility 1 of 2 FAC1 | records 120 of 400 | 96 values written | 48.0 records/s | 00:02:30"; while the
// facility's source is read, "reading the source" stands in place of the records.
std::string ProgressText(const ImportProgressState& state, double elapsed_seconds);

// A live progress line for an import on a terminal: it is redrawn in place (carriage return, line cleared),
// so it never fills the scroll-back, at most ten times a second, and cleared before each activity line is
// printed (ActivityLine), then drawn again below it. It goes to the terminal only, never to the log.
class ImportProgressLine final : public ImportProgressSink {
 public:
  using MonotonicNow = std::function<std::chrono::steady_clock::time_point()>;

  // `columns` is the terminal's width: longer lines are cut, since a wrapped line could not be redrawn.
  ImportProgressLine(std::ostream& out, int columns, MonotonicNow now = &std::chrono::steady_clock::now);
  ~ImportProgressLine() override;  // clears the line
  ImportProgressLine(const ImportProgressLine&) = delete;
  ImportProgressLine& operator=(const ImportProgressLine&) = delete;

  void FacilityStarted(int number, int count, std::string_view facility) override;
  void RecordsWalked(int walked, int read) override;
  void WritesDone(int logical_writes) override;

  // Prints an activity line above the progress line.
  void ActivityLine(std::string_view line);

 private:
  void Draw(bool force);
  void Clear();

  std::ostream& out_;
  int columns_;
  MonotonicNow now_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point drawn_at_{};
  ImportProgressState state_;
  int walked_before_facility_ = 0;
  bool shown_ = false;
};

}  // namespace k27305::cli
