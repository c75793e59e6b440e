/*
 * Replaces a file on POSIX systems in one step: the content goes to a unique temporary file beside
 * the target, is flushed to disk, then renamed over the target, so a reader sees either the old
 * file or the whole new one. FileDescriptor closes what it owns on every way out, and the helpers
 * turn a failing system call into std::system_error carrying errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "config/atomic_file.h"

namespace k27305 {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over and leaves -1, so the destructor does not close it a second time
  // after an explicit close.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Examples: "a.xml" gives ".", "/a.xml" gives "/", and "/srv/cfg/a.xml" gives "/srv/cfg".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A write may take only part of the content; the loop sends the rest, and it retries a call
// interrupted by a signal.
void WriteAll(int fd, std::string_view content, const std::string& name) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write " + name);
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content, FileAccess access) {
  std::string temp_name = path + ".XXXXXX";
  // mkstemp replaces the six X with unique characters and creates the file in the target's folder,
  // so the later rename stays within one file system.
  FileDescriptor file(::mkstemp(temp_name.data()));
  if (file.get() < 0) ThrowErrno("cannot create a temporary file beside " + path);
  bool renamed = false;
  try {
    // fchmod sets the mode exactly, whatever the umask: 0644 for kReadableByAll, else 0600.
    const mode_t mode = access == FileAccess::kReadableByAll ? S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH : S_IRUSR | S_IWUSR;
    if (::fchmod(file.get(), mode) != 0) ThrowErrno("cannot set permissions of " + temp_name);
    WriteAll(file.get(), content, temp_name);
    // Flushing before the rename keeps the new name from ever pointing at data not yet on disk.
    if (::fsync(file.get()) != 0) ThrowErrno("cannot flush " + temp_name);
    if (::close(file.release()) != 0) ThrowErrno("cannot close " + temp_name);
    if (::rename(temp_name.c_str(), path.c_str()) != 0) ThrowErrno("cannot replace " + path);
    renamed = true;
    // The rename itself reaches the disk with the folder's entry.
    FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY));
    if (folder.get() >= 0) ::fsync(folder.get());
  } catch (...) {
    // Once renamed, the temporary name no longer exists and the file at path is the new one, so
    // nothing is removed.
    if (!renamed) ::unlink(temp_name.c_str());
    throw;
  }
}

}  // namespace k27305
