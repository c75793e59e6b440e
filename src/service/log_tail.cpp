/*
 * Reads the end of the service's log for the activity view. ReadMarkerFile finds the log's path,
 * ReadLogTail reads the file's last bytes, and LinesNewestFirst splits them into lines in reverse
 * order.
 */
#include "service/log_tail.h"

#include <fstream>

#include "util/text.h"

namespace k27305 {

std::optional<std::string> ReadMarkerFile(const std::string& marker_path) {
  std::ifstream file(marker_path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  std::string path = Trimmed(line);
  if (path.empty()) return std::nullopt;
  return path;
}

std::string LogTail::Text(std::string_view line_end) const {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += line_end;
  }
  return text;
}

// Example: the text a CR LF b LF c, with first_is_cut false, gives c, b, a. A CR is stripped only
// before an LF, so an unfinished last line keeps its CR.
std::vector<std::string> LinesNewestFirst(std::string_view text, bool first_is_cut) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool complete = end != std::string_view::npos;
    if (!complete) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (first && first_is_cut) {
      first = false;
      continue;
    }
    first = false;
    if (complete && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return {lines.rbegin(), lines.rend()};
}

std::optional<LogTail> ReadLogTail(const std::string& log_path, std::int64_t tail_bytes) {
  std::ifstream file(log_path, std::ios::binary);
  if (!file) return std::nullopt;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  if (length < 0) return std::nullopt;
  const std::int64_t tail = tail_bytes < 0 ? 0 : tail_bytes;
  // One byte more than the tail tells whether the tail starts at the beginning of a line.
  std::streamoff start = length > tail ? length - tail - 1 : 0;
  file.seekg(start);
  std::string text(static_cast<std::size_t>(length - start), '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount shrinks the text when the file got shorter after its length was taken.
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (file.bad()) return std::nullopt;
  bool first_is_cut = false;
  // Only when a byte before the tail was read is it checked and then removed.
  if (start > 0 || length > tail) {
    // text[0] is the byte before the tail: the tail's first line is whole only when that byte ends a line.
    first_is_cut = text.empty() || text.front() != '\n';
    text.erase(0, 1);
  }
  return LogTail{LinesNewestFirst(text, first_is_cut)};
}

}  // namespace k27305
