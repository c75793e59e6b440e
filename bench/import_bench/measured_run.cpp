#include "import_bench/measured_run.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "support/temp_folder.h"

namespace k27305::bench {

MeasuredRun RunMeasured(const testing::ProgramRun& run) {
  testing::TempFolder io("k27305-bench-run");
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = testing::StartProgram(run, io);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed for " + run.path);
  }
  MeasuredRun measured;
  measured.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  measured.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  measured.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  measured.result = testing::EndedProgram(status, io);
  return measured;
}

}  // namespace k27305::bench
