/*
 * Runs the service binary in the background with a fake systemd notification socket and a metrics
 * file. FakeNotifySocket gathers every datagram on a reader thread. The test waits for the "Last
 * run" status, stops the service with SIGTERM, and then checks the order of the ready, status,
 * watchdog and stopping messages. It also checks the run record and the metrics file's permissions
 * and content, as read by the Prometheus parser.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "import/run_record.h"
#include "operations_fixture.h"
#include "support/background_program.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

// systemd's notification socket as a test sees it: every datagram the service sends, in order.
class FakeNotifySocket {
 public:
  // A bind failure is only reported and the object is still built. A path longer than sun_path is
  // cut, and the zeroed address keeps it NUL-terminated.
  explicit FakeNotifySocket(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      ADD_FAILURE() << "cannot bind " << path;
    // The 100 ms receive timeout lets the reader wake up to check stop_; without it, the
    // destructor's join could block forever.
    timeval wait{0, 100000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The thread starts only after bind and the timeout are set up.
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // A timeout gives a negative result and loops back to the stop check.
        if (got < 0) continue;
        std::lock_guard lock(mutex_);
        // Each message keeps its exact length; a datagram longer than 4096 bytes is cut.
        messages_.emplace_back(buffer, static_cast<std::size_t>(got));
      }
    });
  }
  // The thread is joined before the descriptor is closed, so recv never runs on a closed fd; join
  // waits at most about one timeout.
  ~FakeNotifySocket() {
    stop_ = true;
    reader_.join();
    ::close(fd_);
  }
  // A copy is made under the lock, so the test can poll while the reader appends.
  std::vector<std::string> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::string path_;
  int fd_ = -1;
  // Atomic, so the destructor's write is seen by the reader thread.
  std::atomic<bool> stop_{false};
  // Mutable, so the const Messages can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::thread reader_;
};

// Returns the first index at or after from whose message starts with prefix, or messages.size()
// when none does. A missing message therefore fails every EXPECT_LT against a found index.
std::size_t IndexOf(const std::vector<std::string>& messages, const std::string& prefix,
                    std::size_t from = 0) {
  for (std::size_t i = from; i < messages.size(); ++i) {
    if (messages[i].rfind(prefix, 0) == 0) return i;
  }
  return messages.size();
}

// The metrics file read by the Prometheus client's own parser: "name{labels} value" per sample.
std::vector<std::string> ParsedMetrics(const std::string& file) {
  TempFolder io;
  const std::string script =
      "import sys\n"
      "from prometheus_client.parser import text_string_to_metric_families\n"
      "for family in text_string_to_metric_families(open(sys.argv[1]).read()):\n"
      "    for s in family.samples:\n"
      "        labels = ','.join(k + '=' + v for k, v in sorted(s.labels.items()))\n"
      "        print(s.name + '{' + labels + '} ' + repr(float(s.value)))\n";
  // Each output line is "name{k=v,...} value". Labels are sorted, and the value is printed by
  // Python's repr of a float, such as "1.0".
  const ProgramResult parsed = RunProgram({"/usr/bin/python3", {"-c", script, file}, {}, ""});
  EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
  return Lines(parsed.out);
}

// Only an exact match of a whole line counts.
bool Holds(const std::vector<std::string>& samples, const std::string& sample) {
  return std::find(samples.begin(), samples.end(), sample) != samples.end();
}

// Matches Python's repr only for whole values: 12.0 gives "12.000000", cut after one decimal to
// "12.0".
std::string Float(double value) {
  return std::to_string(value).substr(0, std::to_string(value).find('.') + 2);
}

using ServiceNotify = Operations;

// Under systemd the service says when it is ready, feeds the watchdog while a run walks its records, shows
// the last run in its status line and writes the metrics file with the run's counts.
TEST_P(ServiceNotify, ReadyWatchdogStatusAndMetrics) {
  ClearValues();
  TempFolder sockets;
  const std::string metrics = sockets.File("k27305.prom");
  // Runs an import every minute, with a last-run default at the start of the tenant window and a
  // metrics file in the temporary folder.
  const auto folder = Folder({{"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY", "YES"},
                              {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY_MINUTE", "10"},
                              {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "03-09-2024 00:00:00"},
                              {"OPTIONS\\MONITORING\\METRICS_FILE", metrics}});
  // The run table is emptied before the service starts and again after it stops, so its rows do
  // not reach later tests on the shared database.
  Db().Exec("QENROOT", "delete from g2_server_run");
  // The socket is bound before the service starts, so READY=1 cannot be missed.
  FakeNotifySocket notify(sockets.File("notify"));
  ProgramRun run = folder->Run(kServiceBinary, {"NTSERVICE"});
  run.env["NOTIFY_SOCKET"] = sockets.File("notify");
  // Every beat feeds: the test sees each feed without waiting for time to pass.
  run.env["WATCHDOG_USEC"] = "1";
  // Removing WATCHDOG_PID means the watchdog request is not tied to some other process id.
  run.env["WATCHDOG_PID"] = std::nullopt;
  BackgroundProgram service(run);
  // ran is false if the "Last run" status never arrived.
  const bool ran = service.WaitUntil(
      [&] { return IndexOf(notify.Messages(), "STATUS=Last run ") < notify.Messages().size(); });
  service.Signal(SIGTERM);
  const ProgramResult ended = service.Wait();
  Db().Exec("QENROOT", "delete from g2_server_run");
  // Asserted only after the service has stopped and the table has been cleared, so a failure
  // leaves no running process or rows behind.
  ASSERT_TRUE(ran) << "no run was reported";
  EXPECT_EQ(ended.exit_code, 0) << ended.err;

  const std::vector<std::string> messages = notify.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "READY=1");
  EXPECT_EQ(messages.back(), "STOPPING=1");
  // Status messages must come in facility order and end with the last-run summary.
  const std::size_t first_facility = IndexOf(messages, "STATUS=Importing FAC1 (facility 1 of 2)");
  const std::size_t second_facility = IndexOf(messages, "STATUS=Importing FAC2 (facility 2 of 2)");
  const std::size_t last_run = IndexOf(messages, "STATUS=Last run ");
  ASSERT_LT(first_facility, second_facility);
  ASSERT_LT(second_facility, last_run);
  // Fed while each facility's records were walked, not only by the schedule loop.
  EXPECT_LT(IndexOf(messages, "WATCHDOG=1", first_facility), second_facility);
  EXPECT_LT(IndexOf(messages, "WATCHDOG=1", second_facility), last_run);

  const std::vector<RunRecord> records = ReadRunRecords(folder->Path() + "/log/runs.jsonl");
  ASSERT_EQ(records.size(), 1u);
  const RunRecord& record = records.front();
  EXPECT_EQ(record.front_end, "service");
  EXPECT_EQ(record.outcome, "imported");
  // The status line must report the same value count as the run record.
  EXPECT_NE(messages[last_run].find(": imported, " + std::to_string(record.statistics.values_written) +
                                    " values and "),
            std::string::npos)
      << messages[last_run];

  // The node exporter reads the file as a user of its own.
  struct stat metrics_file {};
  ASSERT_EQ(::stat(metrics.c_str(), &metrics_file), 0);
  // Mode 0644 lets another user read the file.
  EXPECT_EQ(metrics_file.st_mode & 0777, 0644u);
  const std::vector<std::string> samples = ParsedMetrics(metrics);
  const ImportStatistics& stats = record.statistics;
  EXPECT_TRUE(Holds(samples, "k27305_runs_total{outcome=imported} 1.0")) << ReadWholeFile(metrics);
  EXPECT_TRUE(Holds(samples, "k27305_written_total{kind=value} " + Float(stats.values_written)));
  EXPECT_TRUE(Holds(samples, "k27305_written_total{kind=comment} " + Float(stats.comments_written)));
  // Metrics without labels are printed by the parser script with empty braces.
  EXPECT_TRUE(Holds(samples, "k27305_logical_writes_total{} " + Float(stats.logical_writes)));
  EXPECT_TRUE(Holds(samples, "k27305_records_read_total{} " + Float(stats.read_records)));
  EXPECT_TRUE(Holds(samples, "k27305_errors_total{kind=failed_run} 0.0"));
  EXPECT_TRUE(Holds(samples, "k27305_last_run_success{} 1.0"));
  // The timestamp differs on every run, so only the name and the facility label are checked.
  for (const char* facility : {"FAC1", "FAC2"}) {
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [&](const std::string& sample) {
      return sample.rfind(std::string("k27305_last_success_timestamp_seconds{facility=") + facility + "} ",
                          0) == 0;
    })) << facility;
  }
}

// Runs the service test once per database layout.
INSTANTIATE_TEST_SUITE_P(BothLayouts, ServiceNotify, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
