/*
 * Checks SystemdNotifier and ServiceWatchdog against a fake notification socket that keeps every
 * datagram. The notifier sends READY, STATUS and WATCHDOG messages to a socket given either as a
 * path or as an abstract name. The watchdog takes a notifier and an injected steady clock. It
 * decides when a beat actually feeds the watchdog and reports the facility being imported.
 */
#include "service/systemd_notify.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "service/service_watchdog.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

using namespace std::chrono_literals;

// A notification socket as systemd opens one: it keeps every datagram sent to it.
class FakeNotifySocket {
 public:
  // A socket at `path`, or the abstract name after "@".
  explicit FakeNotifySocket(std::string name) : name_(std::move(name)) {
    // The socket is non-blocking, so Received can drain the queued datagrams and stop once none
    // are left.
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address starts zeroed, so a path keeps a terminating NUL after the copy; the name must fit
    // in sun_path.
    std::memcpy(address.sun_path, name_.data(), name_.size());
    // A leading @ is replaced by NUL, which is the Linux form of an abstract socket name.
    if (name_[0] == '@') address.sun_path[0] = '\0';
    // A path's length includes its terminating NUL. An abstract name's length counts only its own
    // bytes, because every byte counted is part of the name.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_.size() + (name_[0] == '@' ? 0 : 1));
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
  }
  ~FakeNotifySocket() { ::close(fd_); }
  bool Bound() const { return bound_; }
  std::vector<std::string> Received() const {
    std::vector<std::string> messages;
    char buffer[4096];
    // Reads until recv fails, which on this non-blocking socket means the queue is empty; each
    // datagram becomes one string.
    for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) >= 0;)
      messages.emplace_back(buffer, static_cast<std::size_t>(got));
    return messages;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(SystemdNotify, SendsToAPathOrAnAbstractSocket) {
  testing::TempFolder folder;
  for (const std::string& name : {folder.File("notify"), "@k27305-test-" + std::to_string(::getpid())}) {
    FakeNotifySocket socket(name);
    ASSERT_TRUE(socket.Bound()) << name;
    const SystemdNotifier notifier(name, std::nullopt);
    EXPECT_TRUE(notifier.Ready());
    EXPECT_TRUE(notifier.Status("Last run\nimported"));
    // Each call sends one datagram, and the newline in the status text is sent as a space.
    EXPECT_EQ(socket.Received(), (std::vector<std::string>{"READY=1", "STATUS=Last run imported"})) << name;
  }
}

TEST(SystemdNotify, WithoutASocketNothingIsSent) {
  const SystemdNotifier none;
  EXPECT_FALSE(none.Enabled());
  EXPECT_FALSE(none.Ready());
  // A relative path is not accepted as a socket name, so nothing is sent.
  EXPECT_FALSE(SystemdNotifier("relative/path", std::nullopt).Ready());
}

TEST(SystemdNotify, WatchdogIsFedAtMostEveryHalfInterval) {
  testing::TempFolder folder;
  FakeNotifySocket socket(folder.File("notify"));
  ASSERT_TRUE(socket.Bound());
  // A 10 second watchdog interval gives a 5 second beat interval, half of it.
  const SystemdNotifier notifier(folder.File("notify"), std::chrono::microseconds(10s));
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  // The watchdog reads the time through this lambda, so moving now by hand moves its clock.
  ServiceWatchdog watchdog(notifier, [&] { return now; });
  EXPECT_EQ(watchdog.BeatInterval(), 5s);

  watchdog.Beat();  // the first beat feeds
  now += 4s;
  watchdog.RecordsWalked(10, 100);  // too soon
  now += 1s;
  watchdog.RecordsWalked(20, 100);  // half the interval since the last feed
  watchdog.FacilityStarted(2, 2, "FAC2");
  // The beat at 0 s feeds and the walk at 4 s does not. The walk at 5 s feeds again, and
  // FacilityStarted sends its status.
  EXPECT_EQ(socket.Received(), (std::vector<std::string>{"WATCHDOG=1", "WATCHDOG=1",
                                                         "STATUS=Importing FAC2 (facility 2 of 2)"}));

  // Without a watchdog interval nothing is fed, and the loop beats once a minute.
  const SystemdNotifier unwatched(folder.File("notify"), std::nullopt);
  ServiceWatchdog idle(unwatched, [&] { return now; });
  idle.Beat();
  EXPECT_EQ(idle.BeatInterval(), 1min);
  EXPECT_TRUE(socket.Received().empty());
}

}  // namespace
}  // namespace k27305
