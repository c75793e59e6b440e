#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/service_manager.h"
#include "util/child_process.h"

namespace k27305 {

struct SystemctlOptions {
  // The program; searched on PATH when it holds no "/".
  std::string program = "systemctl";
  // Units of the calling user's service manager (--user) instead of the system's.
  bool user_units = false;
  // Time limits of one systemctl run; a run past its limit is killed and reported.
  std::chrono::milliseconds query_timeout{10000};
  std::chrono::milliseconds action_timeout{30000};
};

// The service manager on systemd: runs `systemctl` by argument vector (never through a shell) with
// --no-pager and --no-ask-password, so that it never waits for a password prompt, and under the C locale.
//
// The configured service name becomes a unit name ("K27305" → "K27305.service"); when systemd does not know
// that unit and the name has upper-case letters, the lower-case unit ("k27305.service", the name of the
// shipped unit file) is tried, since Windows service names ignore case. Start and stop are queued
// (--no-block) and show in the next status as "Start Pending" / "Stop Pending" until they completed. Pause
// and continue freeze and thaw the unit's processes with systemd's cgroup freezer (`systemctl freeze` /
// `thaw`); where the unit cannot be frozen (CanFreeze=no, cgroup v1, an old systemd) they answer
// kNotSupported without running anything.
class SystemctlServiceManager final : public ServiceManager {
 public:
  explicit SystemctlServiceManager(SystemctlOptions options = {});

  ServiceStatus QueryStatus(std::string_view service) override;
  ServiceActionResult StartService(std::string_view service) override;
  ServiceActionResult StopService(std::string_view service) override;
  ServiceActionResult PauseService(std::string_view service) override;
  ServiceActionResult ContinueService(std::string_view service) override;

 private:
  struct Query;
  Query QueryUnit(std::string_view service);
  // Runs systemctl with the options every call takes, then `args`.
  ChildProcessResult Systemctl(std::vector<std::string> args, std::chrono::milliseconds limit) const;
  ServiceActionResult Act(std::string_view service, std::string_view verb);

  SystemctlOptions options_;
};

// A configured service name is usable when it is 1 to 240 characters of letters, digits and ":_.@-", starts
// with a letter, digit or "_" (never "-", so it cannot be read as an option), and does not end in "@" (a
// template).
bool IsValidServiceName(std::string_view service);
// The unit for a valid service name: the name with ".service" appended unless it ends with it; none when the
// name is not valid.
std::optional<std::string> ServiceUnitName(std::string_view service);

// The "Key=Value" lines of `systemctl show`, by key.
std::map<std::string, std::string, std::less<>> ParseSystemctlShow(std::string_view output);
// The status for the properties LoadState, ActiveState, SubState, FreezerState, Result and Id of one unit.
ServiceStatus StatusFromUnitProperties(const std::map<std::string, std::string, std::less<>>& properties);

}  // namespace k27305
