#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "log/run_record_file.h"

namespace k27305 {
namespace {

// An open file descriptor, closed on scope exit.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether `fd` still is the file at `path`: a trim replaces the file, and a line appended to the old one
// would be lost.
bool StillAtPath(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// The file opened for appending and locked, after any replacement by a trim.
Descriptor OpenLockedForAppend(const std::string& path) {
  for (int tries = 0; tries < 16; ++tries) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid() || !LockExclusive(fd.get())) return Descriptor(-1);
    if (StillAtPath(fd.get(), path)) return fd;
  }
  return Descriptor(-1);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < content.size()) {
    std::size_t end = content.find('\n', from);
    if (end == std::string::npos) end = content.size();
    if (end > from) lines.push_back(content.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace

bool AppendRecordLine(const std::string& path, std::string_view line) {
  const Descriptor fd = OpenLockedForAppend(path);
  if (!fd.valid()) return false;
  std::string whole(line);
  whole += '\n';
  return WriteAll(fd.get(), whole);
}

std::vector<std::string> ReadRecordLines(const std::string& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return {};
  return SplitLines(ReadAll(fd.get()));
}

int TrimRecordLinesBefore(const std::string& path, DateTime cutoff) {
  const Descriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid() || !LockExclusive(fd.get()) || !StillAtPath(fd.get(), path)) return 0;
  int removed = 0;
  std::string kept;
  for (const std::string& line : SplitLines(ReadAll(fd.get()))) {
    const std::optional<DateTime> started = RecordLineStarted(line);
    if (started && *started < cutoff) {
      ++removed;
      continue;
    }
    kept += line;
    kept += '\n';
  }
  if (removed == 0) return 0;
  // The new file takes the old one's place while this process still holds the old one's lock, so that an
  // appender waiting for the lock finds the replaced file and opens the new one.
  const std::string temporary = path + ".trim";
  {
    const Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out.valid() || !WriteAll(out.get(), kept) || ::fsync(out.get()) != 0) {
      ::unlink(temporary.c_str());
      return 0;
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return 0;
  }
  return removed;
}

}  // namespace k27305
