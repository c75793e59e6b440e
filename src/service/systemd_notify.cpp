/*
 * Builds a notifier from a socket path and watchdog interval, and sends a status line.
 */
#include "service/systemd_notify.h"

#include <algorithm>

namespace k27305 {

SystemdNotifier::SystemdNotifier(std::string socket_path, std::optional<std::chrono::microseconds> watchdog)
    : socket_path_(std::move(socket_path)), watchdog_(watchdog) {}

bool SystemdNotifier::Status(std::string_view text) const {
  std::string line(text);
  // A line break would start another NAME=value line in the datagram, so each CR and LF becomes a
  // blank.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return Notify("STATUS=" + line);
}

}  // namespace k27305
