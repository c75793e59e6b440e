#pragma once

#include <string>
#include <vector>

namespace k27305 {

// Host, user and address information for the start-up banner and the last-run records.
class NetInfo {
 public:
  // Collects everything again. Never throws; what cannot be found stays empty.
  void GetNetInfo();

  // The platform name ("Linux" on Linux).
  const std::string& PlatformName() const { return platform_name_; }
  // The kernel release, e.g. "6.1.0-18-amd64".
  const std::string& WinVersion() const { return win_version_; }
  // The kernel build text.
  const std::string& WinBuild() const { return win_build_; }
  // The operating system's own name, e.g. "Debian GNU/Linux 12 (bookworm)"; empty when unknown.
  const std::string& OsName() const { return os_name_; }
  // The system folder; this platform has none, so it is empty.
  const std::string& WinDirectory() const { return win_directory_; }
  const std::string& WorkStation() const { return work_station_; }
  const std::string& NetUser() const { return net_user_; }
  // The IPv4 addresses of the network interfaces other than loopback, separated by ", "
  // (the loopback address when there is no other).
  const std::string& IPAddrs() const { return ip_addrs_; }

  // Release text followed by the system name in brackets when known.
  std::string VersionText() const;
  // Platform name + " " + version text + ", IP Address = " + addresses + ", Workstation = " + host name +
  // ", Network User = " + user name.
  std::string AllTextDump() const;

 private:
  std::string platform_name_;
  std::string win_version_;
  std::string win_build_;
  std::string os_name_;
  std::string win_directory_;
  std::string work_station_;
  std::string net_user_;
  std::string ip_addrs_;
};

// The process-wide host information.
NetInfo& AppNetInfo();

// Joins the addresses with ", ", the non-loopback ones only unless there are none.
std::string JoinAddresses(const std::vector<std::string>& ipv4_addresses);

// The PRETTY_NAME value of an os-release file's text (quotes removed), or empty.
std::string OsReleasePrettyName(const std::string& os_release_text);

}  // namespace k27305
