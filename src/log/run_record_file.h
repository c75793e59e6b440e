#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

// The name of the run record file inside the log folder: one JSON line per import run.
inline constexpr std::string_view kRunRecordFileName = "runs.jsonl";

// Appends `line` and a line end to the file with one write, so that lines of processes appending at the same
// time never interleave. Creates the file (owner read/write) when missing. False when it cannot be written.
bool AppendRecordLine(const std::string& path, std::string_view line);

// The lines of the file, without line ends; none when it cannot be read.
std::vector<std::string> ReadRecordLines(const std::string& path);

// Removes the lines whose leading "started" time lies before `cutoff`, keeping every other line (one that
// cannot be read is kept). The file is replaced in one step while appenders wait. Answers how many lines were
// removed.
int TrimRecordLinesBefore(const std::string& path, DateTime cutoff);

// The local time a record line starts with ({"started":"yyyy-mm-ddThh:nn:ss", ...}); none when it does not.
std::optional<DateTime> RecordLineStarted(std::string_view line);

// The time text of record lines: "yyyy-mm-ddThh:nn:ss", local time.
std::string RecordTimeText(DateTime time);

}  // namespace k27305
