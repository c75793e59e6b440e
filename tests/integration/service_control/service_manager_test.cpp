/*
 * Drives SystemctlServiceManager, and the QENntSvcWatcher built on it, against a systemctl stub.
 * It checks the exact argument lists sent, what each systemd state maps to, and how refusals,
 * missing units, hangs and a missing program are reported. The stub records each call with every
 * argument in brackets, and kShow is the fixed head of a status query before the unit. A watcher
 * needs Init() and then InitServiceControl() with a non-blank name; until then start, stop and the
 * status timer do nothing and no call reaches the stub. Start and stop are queued with --no-block
 * and then the status is read again, so the label shows the pending state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "service/qen_nt_svc_watcher.h"
#include "service/systemctl_service_manager.h"
#include "support/systemctl_stub.h"

namespace k27305::testing {
namespace {

// Every status query sends exactly this, followed by the unit in brackets, which is what the call
// lists below compare against.
const std::string kShow =
    "[--no-pager] [--no-ask-password] [show] "
    "[--property=Id,LoadState,ActiveState,SubState,FreezerState,CanFreeze,Result]";

// Short timeouts keep the hang test quick. The 1500 ms query timeout shows up as "2 s" in the
// reason that NeverHangs expects.
SystemctlOptions Quick() {
  SystemctlOptions options;
  options.query_timeout = std::chrono::milliseconds(1500);
  options.action_timeout = std::chrono::milliseconds(1500);
  return options;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ServiceManagerStub : public ::testing::Test {
 protected:
  SystemctlStub stub_;
  SystemctlServiceManager manager_{Quick()};
};

// The control window's label and messages for every state systemd can answer.
TEST_F(ServiceManagerStub, EachStateGivesItsTextAndColour) {
  // known names the only unit the stub admits to. init_ok and init_message are what
  // InitServiceControl returns and writes. reason_part only has to occur somewhere in the reason,
  // and an empty part matches any reason.
  struct Case {
    std::string state;
    std::string refuse;
    std::string known;
    bool init_ok;
    std::string init_message;
    std::string caption;
    std::optional<Rgb> colour;
    std::string detail;
    std::string reason_part;
  };
  const std::vector<Case> cases = {
      {"active", "", "k27305.service", true, "", "Running", kStatusGreen, "active (running)", ""},
      {"inactive", "", "k27305.service", true, "", "Stopped", kStatusRed, "inactive (dead)", ""},
      {"failed", "", "k27305.service", true, "", "Stopped", kStatusRed, "failed (failed), result exit-code",
       ""},
      {"activating", "", "k27305.service", true, "", "Start Pending", kStatusRed, "activating (start)", ""},
      {"deactivating", "", "k27305.service", true, "", "Stop Pending", kStatusRed,
       "deactivating (stop-sigterm)", ""},
      {"reloading", "", "k27305.service", true, "", "Running", kStatusGreen, "reloading (reload)", ""},
      {"frozen", "", "k27305.service", true, "", "Paused", kStatusRed, "active (running), frozen", ""},
      {"brand-new-state", "", "k27305.service", true, "", "", std::nullopt, "brand-new-state (unknown)", ""},
      {"active", "", "other.service", false, "Service not found (K27305)", "", std::nullopt, "",
       "systemd has no unit K27305.service nor k27305.service"},
      {"active", "show-denied", "k27305.service", false, "Unable to connect to service manager", "",
       std::nullopt, "", "Failed to get properties: Access denied"},
      {"no-systemd", "", "k27305.service", false, "Unable to connect to service manager", "", std::nullopt,
       "",
       "System has not been booted with systemd as init system (PID 1). Can't operate. Failed to connect to "
       "bus: "
       "Host is down"},
  };
  // A fresh watcher for each row keeps one row's label colour from carrying into the next.
  for (const Case& c : cases) {
    stub_.State(c.state);
    stub_.Refuse(c.refuse);
    stub_.Known(c.known);
    QENntSvcWatcher watcher(manager_, "/nonexistent/marker");
    watcher.Init();
    // Starts non-empty so a success can be seen to clear it to an empty message.
    std::string message = "unchanged";
    EXPECT_EQ(watcher.InitServiceControl("K27305", message), c.init_ok) << c.state;
    EXPECT_EQ(message, c.init_message) << c.state;
    EXPECT_EQ(watcher.Label().caption, c.caption) << c.state;
    EXPECT_EQ(watcher.Label().background, c.colour) << c.state;
    EXPECT_EQ(watcher.LastStatus().detail, c.detail) << c.state;
    EXPECT_TRUE(Contains(watcher.LastStatus().reason, c.reason_part))
        << c.state << ": " << watcher.LastStatus().reason;
    // Whatever case the given name has, a found unit is reported by its lower-case name.
    if (c.init_ok) {
      EXPECT_EQ(watcher.LastStatus().unit, "k27305.service") << c.state;
    }
  }
  // The status texts where the watcher would show "N/A".
  stub_.State("no-systemd");
  // Asked directly, the manager returns an error sentence as its text, and StatusLabelFor turns
  // such a text into the caption N/A.
  EXPECT_EQ(manager_.QueryStatus("K27305").text, "ERROR: Unable to connect to service manager!");
  stub_.State("active");
  stub_.Known("other.service");
  EXPECT_EQ(manager_.QueryStatus("K27305").text, "ERROR: Service not found!");
  EXPECT_EQ(StatusLabelFor(manager_.QueryStatus("K27305").text).caption, "N/A");
}

TEST_F(ServiceManagerStub, WatcherSetUpAndTimers) {
  stub_.State("active");
  QENntSvcWatcher watcher(manager_, "/nonexistent/marker");
  std::string message;
  // Before Init() the call fails with this message, and start fails without calling anything.
  EXPECT_FALSE(watcher.InitServiceControl("K27305", message));
  EXPECT_EQ(message, "General Init must be performed before calling InitServiceControl()");
  EXPECT_EQ(watcher.StartNTservice().outcome, ServiceActionOutcome::kFailed);
  ASSERT_TRUE(watcher.Init());
  // A name of only spaces counts as empty. With no name the timer stays off and stop fails, and
  // none of these reach the stub.
  EXPECT_FALSE(watcher.InitServiceControl("  ", message));
  EXPECT_EQ(message, "Empty service name provided");
  watcher.EnableStatusAutoRefresh(5);
  EXPECT_FALSE(watcher.StatusTimer().enabled) << "no status timer without a service name";
  EXPECT_FALSE(watcher.OnStatusTimer());
  EXPECT_EQ(watcher.StopNTservice().outcome, ServiceActionOutcome::kFailed);
  EXPECT_TRUE(stub_.Calls().empty()) << "nothing is asked without a service name";

  // The name is trimmed, so " K27305 " is stored as "K27305".
  ASSERT_TRUE(watcher.InitServiceControl(" K27305 ", message)) << message;
  EXPECT_EQ(watcher.NTserviceNAME(), "K27305");
  // StatusRefreshSeconds turns setting text into seconds: "0" yields a 1000 ms interval, and the
  // unreadable "abc" yields 99000 ms.
  watcher.EnableStatusAutoRefresh(StatusRefreshSeconds("0"));
  EXPECT_TRUE(watcher.StatusTimer().enabled);
  EXPECT_EQ(watcher.StatusTimer().interval_ms, 1000);
  watcher.EnableStatusAutoRefresh(StatusRefreshSeconds("abc"));
  EXPECT_EQ(watcher.StatusTimer().interval_ms, 99000);

  // A state without a text keeps the label's colour; a status that cannot be read shows "N/A".
  stub_.State("brand-new-state");
  // brand-new-state has no caption, so the green from the earlier Running status stays.
  // OnStatusTimer still reports that it refreshed.
  EXPECT_TRUE(watcher.OnStatusTimer());
  EXPECT_EQ(watcher.Label().caption, "");
  EXPECT_EQ(watcher.Label().background, kStatusGreen);
  // In the "hang" state the stub never answers, so the query times out and the label shows N/A on
  // red.
  stub_.State("hang");
  watcher.UpdateStatus();
  EXPECT_EQ(watcher.Label().caption, "N/A");
  EXPECT_EQ(watcher.Label().background, kStatusRed);
  EXPECT_EQ(watcher.LastStatus().text, "ERROR: Unable to get status!");

  // A service whose status cannot be read at the start is still watched.
  QENntSvcWatcher late(manager_, "/nonexistent/marker");
  // This watcher starts while the stub still hangs. InitServiceControl still succeeds with an
  // empty message, and the label reads N/A from the start.
  late.Init();
  EXPECT_TRUE(late.InitServiceControl("K27305", message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(late.Label().caption, "N/A");
}

TEST_F(ServiceManagerStub, RunsSystemctlWithTheValidatedUnitOnly) {
  stub_.State("active");
  // "K27305.service" is tried first. Because it is unknown, the lower-case unit is tried next,
  // which makes two show calls.
  EXPECT_EQ(manager_.QueryStatus("K27305").text, "Running");
  // "K27305.service" is not known; the lower-case unit of the shipped unit file is.
  EXPECT_EQ(stub_.Calls(),
            (std::vector<std::string>{kShow + " [K27305.service]", kShow + " [k27305.service]"}));

  stub_.ClearCalls();
  // A name that already ends in .service is used as the unit directly, in a single call.
  EXPECT_EQ(manager_.QueryStatus("k27305.service").unit, "k27305.service");
  EXPECT_EQ(stub_.Calls(), (std::vector<std::string>{kShow + " [k27305.service]"}));

  // Names that could be anything but a unit never reach systemctl.
  stub_.ClearCalls();
  // Shell metacharacters, option-like names, a relative path and the empty string are all rejected
  // as not service names, both for status and for start.
  for (const std::string bad : {"k27305; touch /tmp/x", "--user", "-H host", "$(id)", "../k27305", ""}) {
    const ServiceStatus status = manager_.QueryStatus(bad);
    EXPECT_EQ(status.text, "ERROR: Service not found!") << bad;
    EXPECT_TRUE(Contains(status.reason, "is not a service name")) << bad << ": " << status.reason;
    EXPECT_EQ(manager_.StartService(bad).outcome, ServiceActionOutcome::kNotFound) << bad;
  }
  // Not one of those names produced a call to the stub.
  EXPECT_TRUE(stub_.Calls().empty());
}

TEST_F(ServiceManagerStub, StartAndStopAreQueuedAndShowTheirPendingState) {
  stub_.State("inactive");
  QENntSvcWatcher watcher(manager_, "/nonexistent/marker");
  watcher.Init();
  std::string message;
  ASSERT_TRUE(watcher.InitServiceControl("k27305", message)) << message;
  stub_.ClearCalls();

  // Start sends show, then start with --no-block, then show again. So the caption reads Start
  // Pending at once instead of waiting for the unit to come up.
  const ServiceActionResult started = watcher.StartNTservice();
  EXPECT_TRUE(started.Done()) << started.reason;
  EXPECT_EQ(started.reason, "");
  EXPECT_EQ(stub_.Calls(), (std::vector<std::string>{
                               kShow + " [k27305.service]",
                               "[--no-pager] [--no-ask-password] [--no-block] [start] [k27305.service]",
                               kShow + " [k27305.service]"}));
  EXPECT_EQ(watcher.Label().caption, "Start Pending");
  EXPECT_EQ(watcher.Label().background, kStatusRed);

  stub_.State("active");
  // The next timer tick reads the new state and turns the label green.
  EXPECT_TRUE(watcher.OnStatusTimer());
  EXPECT_EQ(watcher.Label().caption, "Running");
  EXPECT_EQ(watcher.Label().background, kStatusGreen);

  stub_.ClearCalls();
  EXPECT_TRUE(watcher.StopNTservice().Done());
  // Stop follows the same pattern: its stop call is the second, after one show.
  EXPECT_EQ(stub_.Calls().at(1), "[--no-pager] [--no-ask-password] [--no-block] [stop] [k27305.service]");
  EXPECT_EQ(watcher.Label().caption, "Stop Pending");
}

TEST_F(ServiceManagerStub, RefusedRequestsSayWhyAndShowTheRealState) {
  // refuse picks the stub's denial, start chooses between start and stop, and each of reason_parts
  // must appear in the reason.
  struct Case {
    std::string refuse;
    std::string state;
    bool start;
    std::string caption;
    std::vector<std::string> reason_parts;
  };
  const std::vector<Case> cases = {
      {"access-denied",
       "active",
       false,
       "Running",
       {"systemctl refused to stop k27305.service: Access denied.", "needs root rights",
        "'sudo systemctl stop k27305.service'", "polkit rule"}},
      {"auth",
       "inactive",
       true,
       "Stopped",
       {"systemctl refused to start k27305.service: Interactive authentication required.",
        "needs root rights", "'sudo systemctl start k27305.service'"}},
  };
  for (const Case& c : cases) {
    stub_.State(c.state);
    stub_.Refuse(c.refuse);
    QENntSvcWatcher watcher(manager_, "/nonexistent/marker");
    watcher.Init();
    std::string message;
    ASSERT_TRUE(watcher.InitServiceControl("K27305", message)) << message;
    const ServiceActionResult result = c.start ? watcher.StartNTservice() : watcher.StopNTservice();
    EXPECT_EQ(result.outcome, ServiceActionOutcome::kAccessDenied) << c.refuse;
    for (const std::string& part : c.reason_parts) {
      EXPECT_TRUE(Contains(result.reason, part)) << c.refuse << ": " << result.reason;
    }
    // The reason explains the denial itself and does not point to system logs.
    EXPECT_FALSE(Contains(result.reason, "See system logs")) << result.reason;
    // After a refusal the status is read again. So both the result and the label show the unit's
    // real state, which the stub confirms did not change.
    EXPECT_EQ(result.status.text, c.caption) << c.refuse;
    EXPECT_EQ(watcher.Label().caption, c.caption) << c.refuse;
    EXPECT_EQ(stub_.State(), c.state) << "nothing changed";
  }
}

TEST_F(ServiceManagerStub, PauseAndContinueFreezeTheUnitWhereSystemdCan) {
  stub_.State("active");
  QENntSvcWatcher watcher(manager_, "/nonexistent/marker");
  watcher.Init();
  std::string message;
  ASSERT_TRUE(watcher.InitServiceControl("K27305", message));

  stub_.ClearCalls();
  EXPECT_TRUE(watcher.PauseNTservice().Done());
  // Pause makes two calls first. freeze is the third call and is sent without --no-block.
  EXPECT_EQ(stub_.Calls().at(2), "[--no-pager] [--no-ask-password] [freeze] [k27305.service]");
  EXPECT_EQ(watcher.Label().caption, "Paused");
  EXPECT_EQ(watcher.Label().background, kStatusRed);
  EXPECT_TRUE(watcher.ContinueNTservice().Done());
  EXPECT_EQ(watcher.Label().caption, "Running");

  // With CanFreeze false, pause returns kNotSupported with a reason, keeps the Running status, and
  // sends no freeze call at all.
  stub_.CanFreeze(false);
  stub_.ClearCalls();
  const ServiceActionResult refused = watcher.PauseNTservice();
  EXPECT_EQ(refused.outcome, ServiceActionOutcome::kNotSupported);
  EXPECT_TRUE(Contains(refused.reason, "Pause is not supported: systemd cannot freeze k27305.service"))
      << refused.reason;
  EXPECT_EQ(refused.status.text, "Running");
  for (const std::string& call : stub_.Calls()) EXPECT_FALSE(Contains(call, "[freeze]")) << call;
}

TEST_F(ServiceManagerStub, AMissingServiceIsNotStarted) {
  stub_.Known("other.service");
  stub_.ClearCalls();
  // Called directly on the manager, an unknown unit gives kNotFound and the "Service not found"
  // status text.
  const ServiceActionResult result = manager_.StartService("K27305");
  EXPECT_EQ(result.outcome, ServiceActionOutcome::kNotFound);
  EXPECT_TRUE(Contains(result.reason, "Service not found (K27305)")) << result.reason;
  EXPECT_EQ(result.status.text, "ERROR: Service not found!");
  // Only show calls were made, so no start was sent for the missing unit.
  for (const std::string& call : stub_.Calls()) EXPECT_TRUE(Contains(call, "[show]")) << call;
}

TEST_F(ServiceManagerStub, NeverHangs) {
  stub_.State("hang");
  // The query and the stop together must finish within 10 s even though the stub never answers;
  // Quick() gives each a 1500 ms timeout.
  const auto start = std::chrono::steady_clock::now();
  const ServiceStatus status = manager_.QueryStatus("K27305");
  const ServiceActionResult stopped = manager_.StopService("K27305");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(status.text, "ERROR: Unable to get status!");
  EXPECT_EQ(status.reason, "'systemctl' did not answer within 2 s");
  EXPECT_EQ(stopped.outcome, ServiceActionOutcome::kFailed);
  EXPECT_TRUE(Contains(stopped.reason, "did not answer")) << stopped.reason;
}

TEST_F(ServiceManagerStub, NoSystemctlAtAll) {
  SystemctlOptions options = Quick();
  // program names a file that does not exist, so the process cannot be started at all. This is a
  // different case from the "no-systemd" state, where systemctl runs but fails.
  options.program = stub_.Folder() + "/no-such-systemctl";
  SystemctlServiceManager manager(options);
  const ServiceStatus status = manager.QueryStatus("K27305");
  EXPECT_EQ(status.text, "ERROR: Unable to connect to service manager!");
  EXPECT_TRUE(Contains(status.reason, "cannot start")) << status.reason;
}

}  // namespace
}  // namespace k27305::testing
