#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// Tells systemd how the service is doing through its notification socket: "READY=1" once the schedule runs,
// "WATCHDOG=1" to show the service is alive, "STATUS=..." for the line `systemctl status` shows and
// "STOPPING=1". Where systemd did not ask for notifications (no $NOTIFY_SOCKET: no systemd, or a unit that is
// not Type=notify) every call does nothing, so the service runs the same everywhere.
class SystemdNotifier {
 public:
  // A notifier that sends nothing.
  SystemdNotifier() = default;
  // Sends to `socket_path` (a path, or "@name" for an abstract socket); `watchdog` is the interval within
  // which systemd expects "WATCHDOG=1", none when it does not watch.
  SystemdNotifier(std::string socket_path, std::optional<std::chrono::microseconds> watchdog);

  // From this process's environment: $NOTIFY_SOCKET, and $WATCHDOG_USEC when $WATCHDOG_PID is unset or
  // names this process.
  static SystemdNotifier FromEnvironment();

  bool Enabled() const { return !socket_path_.empty(); }
  std::optional<std::chrono::microseconds> WatchdogInterval() const { return watchdog_; }

  // Sends one notification (lines "NAME=value"); false when there is no socket or the datagram was not
  // taken. Safe to call from any thread.
  bool Notify(std::string_view state) const;
  bool Ready() const { return Notify("READY=1"); }
  bool Stopping() const { return Notify("STOPPING=1"); }
  bool FeedWatchdog() const { return Notify("WATCHDOG=1"); }
  // One line for `systemctl status`; line breaks become blanks.
  bool Status(std::string_view text) const;

 private:
  std::string socket_path_;
  std::optional<std::chrono::microseconds> watchdog_;
};

}  // namespace k27305
