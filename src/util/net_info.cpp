/*
 * Builds the banner texts of NetInfo from its collected fields and holds the one process-wide
 * instance. Also provides two text helpers: one picks which IPv4 addresses to show, the other
 * reads the system's pretty name out of os-release text.
 */
#include "util/net_info.h"

#include <sstream>

namespace k27305 {

std::string NetInfo::VersionText() const {
  if (os_name_.empty()) return win_version_;
  return win_version_ + " (" + os_name_ + ")";
}

std::string NetInfo::AllTextDump() const {
  return platform_name_ + " " + VersionText() + ", " + "IP Address = " + ip_addrs_ + ", " +
         "Workstation = " + work_station_ + ", " + "Network User = " + net_user_;
}

NetInfo& AppNetInfo() {
  // A function-local static: created on the first call and shared by every caller afterwards.
  static NetInfo info;
  return info;
}

std::string JoinAddresses(const std::vector<std::string>& ipv4_addresses) {
  std::string joined;
  std::string loopback;
  for (const auto& address : ipv4_addresses) {
    // rfind at position 0 is a prefix test; only the first loopback address is kept, as the
    // fallback for a list with nothing else.
    if (address.rfind("127.", 0) == 0) {
      if (loopback.empty()) loopback = address;
      continue;
    }
    if (!joined.empty()) joined += ", ";
    joined += address;
  }
  return joined.empty() ? loopback : joined;
}

std::string OsReleasePrettyName(const std::string& os_release_text) {
  std::istringstream lines(os_release_text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME="; the first such line wins, and a matching pair of
    // surrounding single or double quotes is removed.
    std::string value = line.substr(12);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

}  // namespace k27305
