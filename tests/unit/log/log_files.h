/*
 * Shared helpers for the log tests: a temporary folder that deletes itself with all its contents,
 * whole-file and CR LF line reading, listing the names in a folder, writing filler files, and
 * back-dating a file's modification time from a local wall-clock value. The tests combine them to
 * build a log folder on disk and check what the logger left there. Besides the standard library
 * they rely on the POSIX calls mkdtemp and utimensat.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace k27305::testing_log {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the trailing six X characters in place, so the buffer must be writable and
    // end in exactly that pattern; afterwards it holds the path of the created folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "k27305-log-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // Copying is deleted so that two objects never remove the same folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of a log file without their CR LF ends; a line lacking CR LF fails the read.
inline std::vector<std::string> ReadLines(const std::string& path) {
  const std::string text = ReadAll(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass cuts one line up to the next CR LF, so "a\r\nb\r\n" yields "a" then "b"; an empty
  // file gives no lines.
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    // Text after the last CR LF, or a line ended by a bare LF, lands here and throws.
    if (end == std::string::npos) throw std::runtime_error("line without CR LF in " + path);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  // directory_iterator lists only the folder's direct entries, files and folders alike, without
  // descending.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

inline void WriteFile(const std::string& path, std::size_t bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the call
  // returns.
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Sets a file's last-write time to a local wall-clock time.
inline void SetLastWriteLocal(const std::string& path, DateTime local) {
  std::tm parts{};
  parts.tm_year = local.Year() - 1900;
  parts.tm_mon = local.Month() - 1;
  parts.tm_mday = local.Day();
  parts.tm_hour = local.Hour();
  parts.tm_min = local.Minute();
  parts.tm_sec = local.Second();
  // -1 lets mktime decide whether daylight saving time applies to that local time.
  parts.tm_isdst = -1;
  const timespec when{std::mktime(&parts), 0};
  // The first entry is the access time and the second the modification time; both get the same
  // value.
  const timespec times[2] = {when, when};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("utimensat failed for " + path);
}

}  // namespace k27305::testing_log
