#include "import_bench/server_cpu.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace k27305::bench {
namespace {

// The fields of /proc/PID/stat after the command name (field 3 is the first).
std::vector<std::string> StatFields(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name is in parentheses and may hold spaces, so splitting starts two characters
  // past the last ')'. Field 3 (the state) becomes index 0.
  const std::size_t close = line.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 2));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

double Ticks(const std::vector<std::string>& fields, std::size_t field_number) {
  // A field past the end of the line counts as 0, for example when the process ended before its
  // stat file was read.
  const std::size_t index = field_number - 3;
  return index < fields.size() ? std::stod(fields[index]) : 0.0;
}

}  // namespace

double ServerCpuSeconds(const std::string& stand_in_folder) {
  std::ifstream pid_file(stand_in_folder + "/pgdata/postmaster.pid");
  std::string postmaster;
  if (!std::getline(pid_file, postmaster))
    throw std::runtime_error("no postmaster.pid in " + stand_in_folder);
  const std::vector<std::string> own = StatFields(postmaster);
  // utime 14, stime 15, cutime 16, cstime 17; parent pid 4.
  double ticks = Ticks(own, 14) + Ticks(own, 15) + Ticks(own, 16) + Ticks(own, 17);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> fields = StatFields(pid);
    // fields[1] is field 4, the parent pid, compared as text with the postmaster.pid line.
    if (!fields.empty() && fields[1] == postmaster) ticks += Ticks(fields, 14) + Ticks(fields, 15);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace k27305::bench
