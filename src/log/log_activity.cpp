/*
 * A process-wide atomic pointer holds the display sink. LogActivity sends each line to that sink
 * when the process is not running as a service and the log's verbosity reaches the line's level.
 * Every line is also written to the log. ActivityList is one such sink, and it clears itself by
 * size.
 */
#include "log/log_activity.h"

#include <algorithm>
#include <atomic>

#include "log/app_log.h"
#include "util/process_flags.h"

namespace k27305 {

namespace {

std::atomic<ActivitySink*>& SinkSlot() {
  static std::atomic<ActivitySink*> sink{nullptr};
  return sink;
}

}  // namespace

void SetActivitySink(ActivitySink* sink) { SinkSlot() = sink; }

ActivitySink* CurrentActivitySink() { return SinkSlot(); }

void LogActivity(std::string_view message, int level) {
  if (!AppFlags().IsNTService && AppLog().Verbosity() >= level) {
    // The sink is read once, so a concurrent SetActivitySink cannot swap it between the check and
    // the call.
    if (ActivitySink* sink = CurrentActivitySink()) sink->AddActivityLine(message);
  }
  AppLog().WriteLog(message, level);
}

ActivityList::ActivityList(std::size_t clear_before, std::size_t clear_after)
    : clear_before_(clear_before), clear_after_(clear_after) {}

void ActivityList::AddActivityLine(std::string_view line) {
  // With the defaults, the after-add rule fires first: adding a line to a list of 20000 makes
  // 20001, so the list is cleared.
  if (lines_.size() > clear_before_) Clear();
  AppendWithoutRules(line);
  if (lines_.size() > clear_after_) Clear();
}

std::size_t ActivityList::LinesBeforeClear() const {
  const std::size_t count = lines_.size();
  if (count > clear_before_ || count >= clear_after_) return 0;
  // With the defaults and 19990 lines this gives min(10, 12011) = 10, so the 11th add clears the
  // list. At 20000 lines or more it gives 0.
  return std::min(clear_after_ - count, clear_before_ + 1 - count);
}

void ActivityList::AppendWithoutRules(std::string_view line) {
  lines_.emplace_back(line);
  selected_ = lines_.size() - 1;
}

void ActivityList::Clear() {
  lines_.clear();
  selected_.reset();
}

}  // namespace k27305
