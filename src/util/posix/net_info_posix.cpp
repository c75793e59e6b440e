/*
 * Gathers host facts on POSIX systems and stores them in the NetInfo fields: the system from
 * uname, the pretty OS name from the os-release file, the host name, the effective user's account
 * name and the IPv4 addresses of all interfaces. Each helper returns an empty string or list when
 * its source fails, so GetNetInfo assigns every field without checking. The fields named for
 * Windows hold the kernel release and version text here, and the Windows directory is left empty.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "util/net_info.h"

namespace k27305 {
namespace {

struct IfAddrsDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// Keeps only entries that carry an AF_INET address; entries with no address are skipped. A failing
// getifaddrs gives an empty list, and an address that inet_ntop cannot format is dropped.
std::vector<std::string> InterfaceIpv4Addresses() {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return {};
  // Ownership is taken right after success, so freeifaddrs runs on every way out, including an
  // exception from emplace_back.
  const std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
  std::vector<std::string> addresses;
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) addresses.emplace_back(text);
  }
  return addresses;
}

std::string HostName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps the last byte zero, so the name stays terminated
  // even when gethostname truncates without adding a terminator.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string UserName() {
  // sysconf returns -1 when it knows no limit; a 16384-byte buffer is used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  // Without an account entry the name comes from USER, then LOGNAME; unset or empty variables are
  // passed over.
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string ReadOsRelease() {
  // The first file that opens is returned whole, even if it is empty.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream file(path);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  return {};
}

}  // namespace

void NetInfo::GetNetInfo() {
  utsname system{};
  if (uname(&system) == 0) {
    platform_name_ = system.sysname;
    // The kernel release and version strings fill the win_ fields on this platform.
    win_version_ = system.release;
    win_build_ = system.version;
  } else {
    platform_name_ = "Unknown";
    win_version_.clear();
    win_build_.clear();
  }
  os_name_ = OsReleasePrettyName(ReadOsRelease());
  win_directory_.clear();
  work_station_ = HostName();
  net_user_ = UserName();
  ip_addrs_ = JoinAddresses(InterfaceIpv4Addresses());
}

}  // namespace k27305
