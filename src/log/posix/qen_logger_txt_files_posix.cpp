/*
 * These POSIX file helpers give the logger a file's modification time as a local DateTime, its
 * size, and its deletion.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "log/qen_logger_txt.h"

namespace k27305 {

DateTime QENLoggerTXT::GetLastModifiedFileTime(const std::string& path) {
  struct stat info {};
  // A failed stat or time conversion gives a default DateTime. A failed stat for the size gives
  // -1.
  if (::stat(path.c_str(), &info) != 0) return DateTime();
  std::tm local{};
  if (localtime_r(&info.st_mtime, &local) == nullptr) return DateTime();
  return DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

std::int64_t QENLoggerTXT::GetFileSizeInBytes(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

// The result only says whether unlink succeeded; the reason for a failure is dropped.
bool QENLoggerTXT::KillFileAndDiscardError(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace k27305
