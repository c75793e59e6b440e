/*
 * Sends state messages to the notify socket named by NOTIFY_SOCKET. It takes the watchdog interval
 * from WATCHDOG_USEC when that interval is meant for this process.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "service/systemd_notify.h"

namespace k27305 {
namespace {

// Only a whole unsigned decimal that fills the text is taken; a sign, spaces or overflow give
// none.
std::optional<std::uint64_t> WholeNumber(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// The socket address of a path, or of an abstract name given as "@name".
std::optional<std::pair<sockaddr_un, socklen_t>> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const bool abstract = !path.empty() && path[0] == '@';
  const bool is_path = !path.empty() && path[0] == '/';
  // A path needs room for its terminating zero; an abstract name is exactly as long as given.
  const std::size_t room = sizeof(address.sun_path) - (abstract ? 0 : 1);
  // A name must start with '/' or '@' and hold at least one character after it; for example "/"
  // alone is refused.
  if ((!abstract && !is_path) || path.size() < 2 || path.size() > room) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  // An abstract name has a leading zero byte in place of the '@'.
  if (abstract) address.sun_path[0] = '\0';
  // Example: "@svc" gives the offset of sun_path plus 4, while "/run/n" (6 characters) gives the
  // offset plus 7, counting its terminating zero.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 0 : 1));
  return std::pair{address, length};
}

}  // namespace

SystemdNotifier SystemdNotifier::FromEnvironment() {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  if (socket == nullptr || *socket == '\0') return {};
  std::optional<std::chrono::microseconds> watchdog;
  const std::optional<std::uint64_t> usec = WholeNumber(std::getenv("WATCHDOG_USEC"));
  const std::optional<std::uint64_t> pid = WholeNumber(std::getenv("WATCHDOG_PID"));
  // WATCHDOG_PID, when parsable, must name this process; an unparsable PID counts as absent, and a
  // zero or unparsable interval means no watchdog.
  if (usec && *usec > 0 && (!pid || *pid == static_cast<std::uint64_t>(::getpid()))) {
    watchdog = std::chrono::microseconds(static_cast<std::int64_t>(*usec));
  }
  return SystemdNotifier(socket, watchdog);
}

bool SystemdNotifier::Notify(std::string_view state) const {
  if (socket_path_.empty()) return false;
  const auto address = AddressOf(socket_path_);
  if (!address) return false;
  // A new socket is opened for each message and closed right after sending.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address->first), address->second);
  ::close(fd);
  // True only when the whole message was sent in one datagram.
  return sent == static_cast<ssize_t>(state.size());
}

}  // namespace k27305
