/*
 * Caches, per table and variable, the values stored in the window's slots, so that the writer can
 * decide about a slot without a seek. Window sets the range and drops the cache. Find reads a
 * variable's rows of the window in one query on first use, keyed by slot start. Written updates a
 * variable already read after the writer stores a value; variables not yet read are left to be
 * read fresh.
 */
#include "target/stored_value_window.h"

#include "odbc/odbc_statement_cache.h"
#include "target/data_dd_int.h"
#include "target/value_table_common.h"

namespace k27305 {

void StoredValueWindow::Window(DateTime from, DateTime to) {
  set_ = true;
  from_ = from;
  to_ = to;
  variables_.clear();
}

bool StoredValueWindow::Covers(DateTime slot, int intervals_in_day) const {
  // A per-second slot is a single instant: its value is sought.
  const bool has_slots = intervals_in_day == 1 || MinutesPerIntervalFor(intervals_in_day) > 0;
  return set_ && has_slots && slot >= from_ && slot < to_;
}

StoredValueWindow::Slots StoredValueWindow::Read(OdbcStatementCache& statements, const std::string& table,
                                                 int intervals_in_day, int var) const {
  OdbcRecordset rows =
      statements.Query("SELECT DATESTAMP, CURVALUE, TEXTVALUE, STATUS FROM " + table +
                           " WHERE VARID = ? AND DATESTAMP >= ? AND DATESTAMP < ? ORDER BY DATESTAMP",
                       {std::int64_t{var}, from_, to_});
  Slots slots;
  for (; !rows.Eof(); rows.MoveNext()) {
    const std::optional<DateTime> stamp = rows.Date(std::size_t{0});
    if (!stamp) continue;
    // A daily seek finds only the value stored at midnight; a detail seek the first value of the slot.
    if (intervals_in_day == 1 && *stamp != stamp->DateOnly()) continue;
    const DateTime start = intervals_in_day == 1 ? *stamp : SlotStartFor(*stamp, intervals_in_day);
    const std::optional<std::int64_t> status = rows.Int64(std::size_t{3});
    // Rows come in DATESTAMP order and try_emplace keeps the first, so rows at 10:01 and 10:07
    // that both map to the slot starting at 10:00 leave the 10:01 value.
    slots.try_emplace(start,
                      Slot{rows.Double(std::size_t{1}), TrimBlanks(rows.Text(std::size_t{2}).value_or("")),
                           static_cast<int>(status.value_or(0))});
  }
  return slots;
}

std::optional<StoredValueWindow::Slot> StoredValueWindow::Find(OdbcStatementCache& statements,
                                                               const std::string& table, int intervals_in_day,
                                                               int var, DateTime slot) {
  const auto key = std::pair{table, var};
  auto found = variables_.find(key);
  // Read once per (table, variable) per window. A variable with no rows stores an empty map, so
  // its absence is remembered too.
  if (found == variables_.end())
    found = variables_.emplace(key, Read(statements, table, intervals_in_day, var)).first;
  const auto stored = found->second.find(slot);
  if (stored == found->second.end()) return std::nullopt;
  return stored->second;
}

void StoredValueWindow::Written(const std::string& table, int var, DateTime slot, Slot written) {
  const auto found = variables_.find(std::pair{table, var});
  // Variables not yet read are left alone; their later read from the table includes this write.
  if (found != variables_.end()) found->second[slot] = std::move(written);
}

}  // namespace k27305
