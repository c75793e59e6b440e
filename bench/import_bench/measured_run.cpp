#include "import_bench/measured_run.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace k27305::bench {
namespace {

constexpr auto kMemoryPollInterval = std::chrono::milliseconds(10);

// The process's peak resident memory so far in kilobytes ("VmHWM"), 0 when it cannot be read.
double PeakResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

}  // namespace

MeasuredRun RunMeasured(const testing::ProgramRun& run) {
  testing::TempFolder io("k27305-bench-run");
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = testing::StartProgram(run, io);
  int status = 0;
  rusage usage{};
  // The peak is watched from outside: the rusage figure of a spawned program also counts its parent's
  // memory at the time of the spawn.
  double peak_kilobytes = 0;
  for (;;) {
    const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("wait4 failed for " + run.path);
    peak_kilobytes = std::max(peak_kilobytes, PeakResidentKilobytes(pid));
    std::this_thread::sleep_for(kMemoryPollInterval);
  }
  MeasuredRun measured;
  measured.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  measured.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  measured.peak_rss_mb = peak_kilobytes / 1024.0;
  measured.result = testing::EndedProgram(status, io);
  return measured;
}

}  // namespace k27305::bench
