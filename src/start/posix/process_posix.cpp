/*
 * Implements the process queries on Linux. The executable path is read from the /proc/self/exe
 * link and is empty on any error. The thread id comes from the gettid system call.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "start/process_info.h"
#include "start/program_paths.h"

namespace k27305 {

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::int64_t CurrentThreadId() { return static_cast<std::int64_t>(::syscall(SYS_gettid)); }

std::int64_t CurrentProcessId() { return static_cast<std::int64_t>(::getpid()); }

}  // namespace k27305
