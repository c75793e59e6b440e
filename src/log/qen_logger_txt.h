#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "util/clock.h"
#include "util/date_time.h"

namespace k27305 {

// The program's plain-text log: one file per run and calendar day, a time stamp on every line, a verbosity
// threshold, an optional marker file naming the current file, and removal of old files.
//
// The file stays open between lines so that writing one is cheap. Every operation may be called from more
// than one thread (the stop-signal handler of the service logs too).
class QENLoggerTXT {
 public:
  explicit QENLoggerTXT(const Clock& clock = DefaultClock());
  ~QENLoggerTXT();
  QENLoggerTXT(const QENLoggerTXT&) = delete;
  QENLoggerTXT& operator=(const QENLoggerTXT&) = delete;

  // When on, every newly opened log file is announced in the marker file.
  void LogHandleAssertion(bool on);
  bool LogHandleAssertion() const;
  // Empty (the default) means program folder + "/" + executable name + ".log_handle".
  void MarkerFilePath(std::string path);
  std::string MarkerFilePath() const;

  // Setting the folder also creates it (one level) when missing; a failure shows only when opening.
  void LogPath(const std::string& path);
  const std::string& LogPath() const;
  void Prefix(std::string prefix);
  const std::string& Prefix() const;
  void Postfix(std::string postfix);
  const std::string& Postfix() const;
  void Verbosity(int level);
  int Verbosity() const;
  // File buffer in bytes; 1 or less writes every line through to the disk at once.
  void BufferLength(int bytes);
  int BufferLength() const;
  void Enabled(bool on);
  bool Enabled() const;

  // Closes the current file; the next line opens a new one with a new time stamp.
  void closeLog();
  void AssertVerbosity();
  void WriteLog(std::string_view what, int VerbosityLevel = 0);
  // True when a line of this level would be written; callers check it before building an expensive text.
  bool ShouldLog(int level) const;

  void LSM_Init(int KeepDays);
  // Removes files older than the keep-days from the log folder, at most once per clock hour.
  void LSM_Run();

  // Full name of the open file; empty while none is open.
  const std::string& CurrentFileName() const;

  // Last-write time as local time; not set when the file cannot be read.
  static DateTime GetLastModifiedFileTime(const std::string& path);
  // Size in bytes; -1 when the file cannot be read.
  static std::int64_t GetFileSizeInBytes(const std::string& path);
  // Deletes the file; false on any failure, never throws.
  static bool KillFileAndDiscardError(const std::string& path);

  static int ClampLevel(int level);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // The helpers below expect mutex_ to be held.
  bool EnsureOpenLocked(DateTime now);
  void CloseLocked();
  void WriteLogLocked(std::string_view what, int level, DateTime now);
  void WriteLineLocked(std::string_view what, DateTime now);
  void AnnounceInMarkerLocked() const;
  void RetentionPassLocked(DateTime now);

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::atomic<bool> enabled_{false};
  std::atomic<int> verbosity_{0};
  bool log_handle_assertion_ = false;
  std::string marker_file_path_;
  std::string log_path_;
  std::string prefix_;
  std::string postfix_;
  int buffer_length_ = 1024;

  std::unique_ptr<std::FILE, FileCloser> file_;
  bool flush_each_line_ = false;
  DateTime stamped_at_;
  std::string stamp_;  // "hh:mm:ss : " of stamped_at_
  std::string file_name_;
  DateTime file_day_;

  bool retention_on_ = false;
  int keep_days_ = 30;
  std::string retention_folder_;
  DateTime last_retention_slot_;
};

// Kilobytes as "##,###,##0.00" ("," between thousands, "." before two decimals, rounded half up):
// 1536000 bytes gives "1,500.00". The separators are fixed so that logs read the same on every host.
std::string FormatKilobytes(std::int64_t bytes);

}  // namespace k27305
