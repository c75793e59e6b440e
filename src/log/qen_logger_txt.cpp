/*
 * Writes time-stamped lines to a text log file that is opened on the first line written and named
 * from the folder, prefix, opening time and postfix. The file is replaced at the first line of a
 * new calendar day. Public members that touch the file or its settings take mutex_ and then call
 * the *Locked helpers, which expect it held. EnsureOpenLocked sets the stream buffering from
 * buffer_length_ and, when the assertion flag is on, rewrites the marker file with the new file
 * name. LSM_Init switches retention on, and each later LSM_Run does at most one pass per clock
 * hour, deleting old regular files from the folder captured at init and trimming the run record
 * file.
 */
#include "log/qen_logger_txt.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "log/run_record_file.h"
#include "util/process_flags.h"

namespace k27305 {

namespace {

// LSM_Init clamps the requested keep-days into this range.
constexpr int kMinKeepDays = 7;
constexpr int kMaxKeepDays = 1000;

// A path in the program folder; relative to the working folder while that is not known yet.
std::string InProgramFolder(const std::string& name) {
  const std::string& folder = AppFlags().ProgramFolder;
  // With no program folder known, the bare name resolves against the working folder.
  return folder.empty() ? name : folder + "/" + name;
}

std::string DefaultMarkerFilePath() { return InProgramFolder(AppFlags().ExeName + ".log_handle"); }

}  // namespace

// The default folder is only named here, not created; only the LogPath setter creates a folder.
QENLoggerTXT::QENLoggerTXT(const Clock& clock) : clock_(clock), log_path_(InProgramFolder("log")) {}

QENLoggerTXT::~QENLoggerTXT() = default;

// Levels above 9 act as 9 and negative ones as 0, so a verbosity of 9 lets every line through.
int QENLoggerTXT::ClampLevel(int level) { return std::clamp(level, 0, 9); }

void QENLoggerTXT::LogHandleAssertion(bool on) {
  std::lock_guard lock(mutex_);
  log_handle_assertion_ = on;
}

bool QENLoggerTXT::LogHandleAssertion() const {
  std::lock_guard lock(mutex_);
  return log_handle_assertion_;
}

void QENLoggerTXT::MarkerFilePath(std::string path) {
  std::lock_guard lock(mutex_);
  marker_file_path_ = std::move(path);
}

std::string QENLoggerTXT::MarkerFilePath() const {
  std::lock_guard lock(mutex_);
  // The default is computed on each call, so it follows a program folder that becomes known later.
  return marker_file_path_.empty() ? DefaultMarkerFilePath() : marker_file_path_;
}

void QENLoggerTXT::LogPath(const std::string& path) {
  std::lock_guard lock(mutex_);
  log_path_ = path;
  std::error_code ignored;
  // Only the last path level is created, and any error is dropped; a missing folder shows up as a
  // failed open.
  std::filesystem::create_directory(path, ignored);
}

const std::string& QENLoggerTXT::LogPath() const { return log_path_; }

void QENLoggerTXT::Prefix(std::string prefix) {
  std::lock_guard lock(mutex_);
  prefix_ = std::move(prefix);
}

const std::string& QENLoggerTXT::Prefix() const { return prefix_; }

void QENLoggerTXT::Postfix(std::string postfix) {
  std::lock_guard lock(mutex_);
  postfix_ = std::move(postfix);
}

const std::string& QENLoggerTXT::Postfix() const { return postfix_; }

void QENLoggerTXT::Verbosity(int level) { verbosity_ = level; }

int QENLoggerTXT::Verbosity() const { return verbosity_; }

void QENLoggerTXT::BufferLength(int bytes) {
  std::lock_guard lock(mutex_);
  buffer_length_ = bytes;
}

int QENLoggerTXT::BufferLength() const {
  std::lock_guard lock(mutex_);
  return buffer_length_;
}

void QENLoggerTXT::Enabled(bool on) { enabled_ = on; }

bool QENLoggerTXT::Enabled() const { return enabled_; }

const std::string& QENLoggerTXT::CurrentFileName() const { return file_name_; }

// Reads only the atomics and takes no lock, so it is cheap but can race with a concurrent setter.
bool QENLoggerTXT::ShouldLog(int level) const { return enabled_ && verbosity_ >= ClampLevel(level); }

void QENLoggerTXT::closeLog() {
  std::lock_guard lock(mutex_);
  // When logging is disabled, an open file is left open.
  if (enabled_ && file_) CloseLocked();
}

void QENLoggerTXT::AssertVerbosity() {
  std::lock_guard lock(mutex_);
  const DateTime now = clock_.Now();
  // Level 0 passes whenever verbosity is 0 or more.
  WriteLogLocked("[Log Verbosity is set to " + std::to_string(verbosity_) + ", Log Date is " +
                     now.Format("mm/dd/yyyy") + "]",
                 0, now);
}

void QENLoggerTXT::WriteLog(std::string_view what, int VerbosityLevel) {
  std::lock_guard lock(mutex_);
  WriteLogLocked(what, VerbosityLevel, clock_.Now());
}

void QENLoggerTXT::WriteLogLocked(std::string_view what, int level, DateTime now) {
  if (!enabled_) return;
  // The file is opened before the verbosity check, so even a filtered line opens a file and
  // announces it in the marker.
  if (!EnsureOpenLocked(now)) return;
  if (verbosity_ < ClampLevel(level)) return;
  // At a day change, the recursive call opens a new file whose file_day_ is today, so the
  // recursion stops after one level. That new file's first line names the previous file, which is
  // copied before CloseLocked clears file_name_.
  if (now.DateOnly() != file_day_) {
    const std::string previous = file_name_;
    CloseLocked();
    WriteLogLocked("Previous log file for this session = " + previous, 0, now);
  }
  WriteLineLocked(what, now);
}

void QENLoggerTXT::WriteLineLocked(std::string_view what, DateTime now) {
  if (!file_) return;
  // Lines come many to the second: the time text is made once per second.
  if (now != stamped_at_ || stamp_.empty()) {
    stamp_ = now.Format("hh:mm:ss") + " : ";
    stamped_at_ = now;
  }
  // A failed write loses this line only; the program goes on. The pieces go through the file's buffer, so a
  // long message is not copied first.
  std::FILE* file = file_.get();
  std::fwrite(stamp_.data(), 1, stamp_.size(), file);
  std::fwrite(what.data(), 1, what.size(), file);
  // Lines end in CR LF on every host.
  std::fwrite("\r\n", 1, 2, file);
  if (flush_each_line_) std::fflush(file);
}

bool QENLoggerTXT::EnsureOpenLocked(DateTime now) {
  if (file_) return true;
  // Two opens in the same second with the same prefix and postfix give the same name, and the
  // append mode then writes both into one file.
  const std::string name = log_path_ + "/" + prefix_ + now.Format("mm_dd_yyyy__hh_nn_ss") + postfix_ + ".log";
  // "a" appends, "b" is binary, and "e" is the glibc flag for close-on-exec.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "abe"));
  if (!file) return false;
  // buffer_length_ is read only here, so a new BufferLength takes effect with the next file.
  flush_each_line_ = buffer_length_ <= 1;
  // setvbuf has to come before any output on the stream, which is why it runs right after fopen.
  if (!flush_each_line_) std::setvbuf(file.get(), nullptr, _IOFBF, static_cast<std::size_t>(buffer_length_));
  file_ = std::move(file);
  file_name_ = name;
  file_day_ = now.DateOnly();
  // A failure to write the marker is ignored; the log file stays open.
  if (log_handle_assertion_) AnnounceInMarkerLocked();
  return true;
}

void QENLoggerTXT::CloseLocked() {
  file_.reset();
  // Clearing the name makes CurrentFileName empty; file_day_ is reset on the next open.
  file_name_.clear();
}

// The marker is replaced by a rename so that a reader never finds it empty or half written.
void QENLoggerTXT::AnnounceInMarkerLocked() const {
  // The MarkerFilePath getter cannot be called here because it would lock mutex_ again while the
  // caller holds it, so the same default rule is repeated.
  const std::string marker = marker_file_path_.empty() ? DefaultMarkerFilePath() : marker_file_path_;
  const std::string temporary = marker + ".new";
  {
    // The inner scope closes the temporary file before the rename.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wbe"));
    if (!file) return;
    const std::string line = file_name_ + "\r\n";
    // The fflush result shows whether the line reached the system; a failure leaves no temporary
    // file behind.
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size() || std::fflush(file.get()) != 0) {
      file.reset();
      KillFileAndDiscardError(temporary);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, marker, error);
  // On a failed rename the old marker stays as it was.
  if (error) KillFileAndDiscardError(temporary);
}

void QENLoggerTXT::LSM_Init(int KeepDays) {
  std::lock_guard lock(mutex_);
  // For example, LSM_Init(3) keeps 7 days and LSM_Init(5000) keeps 1000.
  keep_days_ = std::clamp(KeepDays, kMinKeepDays, kMaxKeepDays);
  // The folder is captured now, so a later LogPath change does not move retention.
  retention_folder_ = log_path_;
  WriteLogLocked("Logs in '" + retention_folder_ + "' will be removed after they are older than " +
                     std::to_string(keep_days_) + " days.",
                 0, clock_.Now());
  // Resetting the slot makes the first LSM_Run after init do a pass.
  last_retention_slot_ = DateTime();
  retention_on_ = true;
}

void QENLoggerTXT::LSM_Run() {
  std::lock_guard lock(mutex_);
  if (!retention_on_) return;
  const DateTime now = clock_.Now();
  // The slot is the start of the current hour: calls at 14:05 and 14:59 share the 14:00 slot, so
  // only the first runs a pass. A clock that goes back also skips passes.
  const DateTime slot = now.DateOnly().AddHours(now.Hour());
  if (slot <= last_retention_slot_) return;
  last_retention_slot_ = slot;
  RetentionPassLocked(now);
}

void QENLoggerTXT::RetentionPassLocked(DateTime now) {
  std::vector<std::string> files;
  std::error_code error;
  // Paths are collected before anything is deleted, so deletion does not disturb the iteration. An
  // iteration error ends the listing and keeps what was found.
  for (std::filesystem::directory_iterator it(retention_folder_, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code type_error;
    if (it->is_regular_file(type_error)) files.push_back(it->path().string());
  }

  // The cutoff keeps the time of day, so a file written exactly keep-days ago at a later hour
  // survives this pass.
  const DateTime cutoff = now.AddDays(-keep_days_);
  std::int64_t removed = 0;
  std::int64_t freed_bytes = 0;
  for (const std::string& path : files) {
    // Our own open file counts as in use, as it would where open files cannot be deleted.
    std::error_code same_error;
    // When equivalent fails it answers false, and the file is then treated like any other.
    if (file_ && std::filesystem::equivalent(path, file_name_, same_error)) continue;
    const DateTime written = GetLastModifiedFileTime(path);
    // A file whose time cannot be read is kept.
    if (!written.IsSet() || written >= cutoff) continue;
    const std::int64_t size = GetFileSizeInBytes(path);
    if (KillFileAndDiscardError(path)) {
      ++removed;
      // A size of -1 from an unreadable file counts as 0 freed bytes.
      freed_bytes += std::max<std::int64_t>(size, 0);
    }
  }

  // The run records live in one file that is appended to all the time: its old lines go as the old logs do.
  TrimRecordLinesBefore(retention_folder_ + "/" + std::string(kRunRecordFileName), cutoff);

  // The summary goes straight to WriteLineLocked, skipping the verbosity filter and the day-change
  // check, and only when something was removed.
  if (removed == 0 || !enabled_ || !EnsureOpenLocked(now)) return;
  WriteLineLocked("Removed " + std::to_string(removed) + " logs. Freed " + FormatKilobytes(freed_bytes) +
                      " kB of disk space.",
                  now);
}

std::string FormatKilobytes(std::int64_t bytes) {
  // Adding 512, half of 1024, rounds half up to the hundredth. For example, 1000 bytes gives
  // (100000 + 512) / 1024 = 98 hundredths, shown as "0.98".
  const std::int64_t hundredths = (std::max<std::int64_t>(bytes, 0) * 100 + 512) / 1024;
  const std::string whole = std::to_string(hundredths / 100);
  std::string text;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: in "1500" that
    // is before the '5', giving "1,500".
    if (i > 0 && (whole.size() - i) % 3 == 0) text += ',';
    text += whole[i];
  }
  const int cents = static_cast<int>(hundredths % 100);
  text += '.';
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
}

}  // namespace k27305
