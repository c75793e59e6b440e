/*
 * Reads the start time from the front of a run record line and formats times for such lines.
 */
#include "log/run_record_file.h"

namespace k27305 {
namespace {

constexpr std::string_view kStartedPrefix = "{\"started\":\"";

}  // namespace

std::optional<DateTime> RecordLineStarted(std::string_view line) {
  // The prefix must match exactly at the start, with no leading blanks; the text up to the next
  // quote goes to ParseIso.
  if (line.substr(0, kStartedPrefix.size()) != kStartedPrefix) return std::nullopt;
  const std::string_view rest = line.substr(kStartedPrefix.size());
  const std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) return std::nullopt;
  return DateTime::ParseIso(rest.substr(0, quote));
}

std::string RecordTimeText(DateTime time) { return time.Format("yyyy-mm-ddThh:nn:ss"); }

}  // namespace k27305
