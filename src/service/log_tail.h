#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k27305 {

// The first line of the marker file that names the service's current log, trimmed; none when the file
// is missing, cannot be read or holds no name.
std::optional<std::string> ReadMarkerFile(const std::string& marker_path);

// The end of a log file as the activity view shows it.
struct LogTail {
  std::vector<std::string> lines;  // newest first, without line ends

  // Every line followed by `line_end`, newest first (the activity view joins with CR LF).
  std::string Text(std::string_view line_end = "\r\n") const;
};

// The last `tail_bytes` bytes of the file (the whole file when it is not longer), split into lines, newest
// first. The file is read without locking it, so the service goes on writing. A line cut by the start of the
// tail is left out, and so is the empty text after the last line end. None when the file cannot be read.
std::optional<LogTail> ReadLogTail(const std::string& log_path, std::int64_t tail_bytes);

// The lines of `text` (split at LF, a CR before the LF dropped), newest first; the first line of `text` is
// left out when `first_is_cut`, the empty text after a final line end always.
std::vector<std::string> LinesNewestFirst(std::string_view text, bool first_is_cut);

}  // namespace k27305
