#pragma once

#include <ostream>
#include <string_view>

#include "log/activity_sink.h"
#include "log/log_activity.h"
#include "progress_line.h"

namespace k27305::cli {

// Shows the activity lines of a command as they happen (a terminal shows each line at once; a pipe or file
// takes them in blocks, as from any other tool), and remembers whether the run's statistics block went by.
class StreamActivitySink final : public ActivitySink {
 public:
  explicit StreamActivitySink(std::ostream& out) : out_(out) { SetActivitySink(this); }
  ~StreamActivitySink() override {
    SetActivitySink(nullptr);
    out_.flush();
  }
  StreamActivitySink(const StreamActivitySink&) = delete;
  StreamActivitySink& operator=(const StreamActivitySink&) = delete;

  void AddActivityLine(std::string_view line) override {
    if (line == "Session Statistics :") saw_statistics_ = true;
    if (progress_ != nullptr) {
      progress_->ActivityLine(line);
    } else {
      out_ << line << '\n';
    }
  }
  bool SawStatistics() const { return saw_statistics_; }
  // Lines are then printed above this live progress line; nullptr for none. Not owned.
  void Progress(ImportProgressLine* line) { progress_ = line; }

 private:
  std::ostream& out_;
  bool saw_statistics_ = false;
  ImportProgressLine* progress_ = nullptr;
};

}  // namespace k27305::cli
