#pragma once

#include <string_view>

namespace k27305 {

// Receives activity lines for display (the main window's list in an interactive run).
class ActivitySink {
 public:
  virtual ~ActivitySink() = default;
  virtual void AddActivityLine(std::string_view line) = 0;
};

}  // namespace k27305
