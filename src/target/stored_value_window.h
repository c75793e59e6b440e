#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "util/date_time.h"

namespace k27305 {

class OdbcStatementCache;

// What a facility's value tables hold for the slots of a window, read in one range query per table and
// variable on first need and kept in step with the writer's own writes, so that deciding about a value needs
// no seek. Slots outside the window, and per-second values, are not covered: the writer seeks those.
class StoredValueWindow {
 public:
  // The value of a slot as a seek reports it.
  struct Slot {
    std::optional<double> value;
    std::string text;  // trimmed; empty for NULL
    int status = 0;
  };

  // The window [from, to); a window that is not set covers nothing.
  void Window(DateTime from, DateTime to);
  // Forgets what was read, as for a new connection.
  void Clear() { variables_.clear(); }
  bool Covers(DateTime slot, int intervals_in_day) const;

  // What `table` holds in the slot that starts at `slot` (its first value, as a seek finds it); none when the
  // slot is empty. Reads the variable's slots of the window on first need. Throws OdbcError.
  std::optional<Slot> Find(OdbcStatementCache& statements, const std::string& table, int intervals_in_day,
                           int var, DateTime slot);
  // The writer stored `written` in the slot.
  void Written(const std::string& table, int var, DateTime slot, Slot written);

 private:
  using Slots = std::map<DateTime, Slot>;
  Slots Read(OdbcStatementCache& statements, const std::string& table, int intervals_in_day, int var) const;

  bool set_ = false;
  DateTime from_;
  DateTime to_;
  std::map<std::pair<std::string, int>, Slots> variables_;  // (table, variable) -> slot start -> value
};

}  // namespace k27305
