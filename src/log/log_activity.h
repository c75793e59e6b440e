#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/activity_sink.h"

namespace k27305 {

// Where activity lines go besides the log: the main window's list. nullptr (the default) means none.
// The sink is not owned and must outlive its registration.
void SetActivitySink(ActivitySink* sink);
ActivitySink* CurrentActivitySink();

// Reports progress: outside the service, and when the log verbosity is at least `level`, the line goes to the
// activity sink; in every mode it is written to AppLog() at `level`.
void LogActivity(std::string_view message, int level = 0);

// The lines of an activity list with its two clearing rules: a list holding more than `clear_before` lines is
// cleared before a line is added, and one holding more than `clear_after` lines after adding is cleared
// again.
class ActivityList : public ActivitySink {
 public:
  static constexpr std::size_t kClearBeforeAddAbove = 32000;
  static constexpr std::size_t kClearAfterAddAbove = 20000;

  explicit ActivityList(std::size_t clear_before = kClearBeforeAddAbove,
                        std::size_t clear_after = kClearAfterAddAbove);

  void AddActivityLine(std::string_view line) override;
  // Adds a line without the clearing rules (lines put there by other means than activity reports).
  void AppendWithoutRules(std::string_view line);
  void Clear();

  // How many lines AddActivityLine can add from now on before one of them clears the list.
  std::size_t LinesBeforeClear() const;

  const std::vector<std::string>& Lines() const { return lines_; }
  // The selected line: the one added last, none after clearing.
  std::optional<std::size_t> Selected() const { return selected_; }

 private:
  std::size_t clear_before_;
  std::size_t clear_after_;
  std::vector<std::string> lines_;
  std::optional<std::size_t> selected_;
};

}  // namespace k27305
