#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "service/qen_nt_svc_watcher.h"
#include "service/systemctl_service_manager.h"

namespace k27305 {
namespace {

TEST(ServiceStatus, LabelForEachText) {
  struct Case {
    std::string text;
    std::string caption;
    std::optional<Rgb> background;
  };
  const std::vector<Case> cases = {
      {"Running", "Running", kStatusGreen},
      {"Stopped", "Stopped", kStatusRed},
      {"Start Pending", "Start Pending", kStatusRed},
      {"Stop Pending", "Stop Pending", kStatusRed},
      {"Continue Pending", "Continue Pending", kStatusRed},
      {"Pause Pending", "Pause Pending", kStatusRed},
      {"Paused", "Paused", kStatusRed},
      {"ERROR: Unable to connect to service manager!", "N/A", kStatusRed},
      {"ERROR: Service not found!", "N/A", kStatusRed},
      {"ERROR: Unable to get status!", "N/A", kStatusRed},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const StatusLabel label = StatusLabelFor(c.text);
    EXPECT_EQ(label.caption, c.caption) << c.text;
    EXPECT_EQ(label.background, c.background) << c.text;
  }
  EXPECT_EQ(kStatusGreen, (Rgb{0, 255, 0}));
  EXPECT_EQ(kStatusRed, (Rgb{255, 0, 0}));
}

TEST(ServiceStatus, ServiceNamesAndUnits) {
  struct Case {
    std::string name;
    std::optional<std::string> unit;
  };
  const std::vector<Case> cases = {
      {"K27305", "K27305.service"},
      {"k27305.service", "k27305.service"},
      {"k27305-north", "k27305-north.service"},
      {"k27305@north", "k27305@north.service"},
      {"k27305@", std::nullopt},
      {"k27305@.service", std::nullopt},
      {"", std::nullopt},
      {"-H", std::nullopt},
      {"--host=evil", std::nullopt},
      {"k27305; rm -rf /", std::nullopt},
      {"k27305 service", std::nullopt},
      {"$(reboot)", std::nullopt},
      {"../k27305", std::nullopt},
      {"k27305/x", std::nullopt},
      {"k27305\\x2d", std::nullopt},
      {"k2730\n5", std::nullopt},
      {std::string(240, 'a'), std::string(240, 'a') + ".service"},
      {std::string(241, 'a'), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ServiceUnitName(c.name), c.unit) << c.name;
}

TEST(ServiceStatus, SystemdStatesBecomeThePartsTexts) {
  struct Case {
    std::string show;
    ServiceState state;
    std::string text;
    std::string detail;
  };
  const std::string unit = "Id=k27305.service\nLoadState=loaded\n";
  const std::vector<Case> cases = {
      {unit + "ActiveState=active\nSubState=running\nFreezerState=running\nResult=success\n", ServiceState::kRunning,
       "Running", "active (running)"},
      {unit + "ActiveState=reloading\nSubState=reload\n", ServiceState::kRunning, "Running", "reloading (reload)"},
      {unit + "ActiveState=inactive\nSubState=dead\nResult=success\n", ServiceState::kStopped, "Stopped",
       "inactive (dead)"},
      {unit + "ActiveState=failed\nSubState=failed\nResult=exit-code\n", ServiceState::kStopped, "Stopped",
       "failed (failed), result exit-code"},
      {unit + "ActiveState=activating\nSubState=auto-restart\n", ServiceState::kStartPending, "Start Pending",
       "activating (auto-restart)"},
      {unit + "ActiveState=deactivating\nSubState=stop-sigterm\n", ServiceState::kStopPending, "Stop Pending",
       "deactivating (stop-sigterm)"},
      {unit + "ActiveState=active\nSubState=running\nFreezerState=frozen\n", ServiceState::kPaused, "Paused",
       "active (running), frozen"},
      {unit + "ActiveState=active\nSubState=running\nFreezerState=freezing\n", ServiceState::kPausePending,
       "Pause Pending", "active (running), freezing"},
      {unit + "ActiveState=active\nSubState=running\nFreezerState=thawing\n", ServiceState::kContinuePending,
       "Continue Pending", "active (running), thawing"},
      {"Id=k27305.service\nLoadState=masked\nActiveState=inactive\nSubState=dead\n", ServiceState::kStopped,
       "Stopped", "inactive (dead), unit masked"},
      {unit + "ActiveState=something-new\nSubState=x\n", ServiceState::kUnknown, "", "something-new (x)"},
      {"Id=k27305.service\nLoadState=not-found\nActiveState=inactive\nSubState=dead\n", ServiceState::kError,
       "ERROR: Service not found!", ""},
      {"", ServiceState::kError, "ERROR: Unable to get status!", ""},
  };
  for (const Case& c : cases) {
    const ServiceStatus status = StatusFromUnitProperties(ParseSystemctlShow(c.show));
    EXPECT_EQ(status.state, c.state) << c.show;
    EXPECT_EQ(status.text, c.text) << c.show;
    EXPECT_EQ(status.detail, c.detail) << c.show;
  }
}

// A service manager answering from a script of statuses, recording the calls.
class ScriptedManager final : public ServiceManager {
 public:
  ServiceStatus QueryStatus(std::string_view service) override {
    calls.push_back("status " + std::string(service));
    return next;
  }
  ServiceActionResult StartService(std::string_view service) override { return Act("start", service); }
  ServiceActionResult StopService(std::string_view service) override { return Act("stop", service); }
  ServiceActionResult PauseService(std::string_view service) override { return Act("pause", service); }
  ServiceActionResult ContinueService(std::string_view service) override { return Act("continue", service); }

  ServiceActionResult Act(const std::string& verb, std::string_view service) {
    calls.push_back(verb + " " + std::string(service));
    ServiceActionResult result = action;
    result.status = next;
    return result;
  }

  static ServiceStatus State(ServiceState state) {
    ServiceStatus status;
    status.state = state;
    status.text = std::string(ServiceStateText(state));
    return status;
  }
  static ServiceStatus Error(std::string_view text) {
    ServiceStatus status;
    status.text = std::string(text);
    status.reason = "because";
    return status;
  }

  ServiceStatus next = State(ServiceState::kRunning);
  ServiceActionResult action{ServiceActionOutcome::kDone, "", {}};
  std::vector<std::string> calls;
};

TEST(ServiceWatcher, InitServiceControlMessages) {
  struct Case {
    const char* name;
    bool init;
    std::string service;
    ServiceStatus status;
    bool ok;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no Init", false, "K27305", ScriptedManager::State(ServiceState::kRunning), false,
       "General Init must be performed before calling InitServiceControl()"},
      {"blank name", true, "  ", ScriptedManager::State(ServiceState::kRunning), false, "Empty service name provided"},
      {"no service manager", true, "K27305", ScriptedManager::Error(kNoServiceManagerText), false,
       "Unable to connect to service manager"},
      {"missing service", true, " K27305 ", ScriptedManager::Error(kServiceNotFoundText), false,
       "Service not found (K27305)"},
      {"no status", true, "K27305", ScriptedManager::Error(kNoStatusText), true, ""},
      {"running", true, "K27305", ScriptedManager::State(ServiceState::kRunning), true, ""},
  };
  for (const Case& c : cases) {
    ScriptedManager manager;
    manager.next = c.status;
    QENntSvcWatcher watcher(manager, "/nonexistent/marker");
    if (c.init) watcher.Init();
    std::string message = "unchanged";
    EXPECT_EQ(watcher.InitServiceControl(c.service, message), c.ok) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(watcher.NTserviceNAME(), c.ok ? "K27305" : "") << c.name;
  }
  EXPECT_EQ(ServiceControlInitFailedMessage("Service not found (K27305)"),
            "Failed to Initialize Service Control for the following reason : \r\nService not found (K27305)");
  EXPECT_EQ(LogViewInitFailedMessage("x"), "Failed to Initialize Log View for the following reason : \r\nx");
  EXPECT_EQ(ActivityViewCaption("K27305"), "NT Service Activity View for 'K27305'");
}

TEST(ServiceWatcher, LabelFollowsTheStatusAndKeepsItsColourForAnEmptyText) {
  ScriptedManager manager;
  QENntSvcWatcher watcher(manager, "/nonexistent/marker");
  EXPECT_FALSE(watcher.OnStatusTimer()) << "no status update without a service name";
  watcher.Init();
  std::string message;
  ASSERT_TRUE(watcher.InitServiceControl("K27305", message));
  EXPECT_EQ(watcher.Label().caption, "Running");
  EXPECT_EQ(watcher.Label().background, kStatusGreen);

  manager.next = ScriptedManager::State(ServiceState::kUnknown);
  EXPECT_TRUE(watcher.OnStatusTimer());
  EXPECT_EQ(watcher.Label().caption, "");
  EXPECT_EQ(watcher.Label().background, kStatusGreen) << "an empty text leaves the colour";

  manager.next = ScriptedManager::State(ServiceState::kPaused);
  watcher.UpdateStatus();
  EXPECT_EQ(watcher.Label().caption, "Paused");
  EXPECT_EQ(watcher.Label().background, kStatusRed);

  manager.next = ScriptedManager::Error(kNoStatusText);
  watcher.UpdateStatus();
  EXPECT_EQ(watcher.Label().caption, "N/A");
  EXPECT_EQ(watcher.LastStatus().reason, "because");

  // Start and stop go to the manager by the service name, and the status after them is shown.
  manager.next = ScriptedManager::State(ServiceState::kStartPending);
  EXPECT_TRUE(watcher.StartNTservice().Done());
  EXPECT_EQ(watcher.Label().caption, "Start Pending");
  manager.action = {ServiceActionOutcome::kAccessDenied, "needs root rights", {}};
  manager.next = ScriptedManager::State(ServiceState::kRunning);
  const ServiceActionResult refused = watcher.StopNTservice();
  EXPECT_EQ(refused.outcome, ServiceActionOutcome::kAccessDenied);
  EXPECT_EQ(refused.reason, "needs root rights");
  EXPECT_EQ(watcher.Label().caption, "Running");
  EXPECT_EQ(manager.calls.back(), "stop K27305");

  // Timers: the status interval in milliseconds.
  watcher.EnableStatusAutoRefresh(StatusRefreshSeconds("0"));
  EXPECT_EQ(watcher.StatusTimer().interval_ms, 1000);
  EXPECT_TRUE(watcher.StatusTimer().enabled);
  watcher.EnableStatusAutoRefresh(StatusRefreshSeconds("abc"));
  EXPECT_EQ(watcher.StatusTimer().interval_ms, 99000);
}

TEST(ServiceWatcher, NothingIsSentWithoutAServiceName) {
  ScriptedManager manager;
  QENntSvcWatcher watcher(manager, "/nonexistent/marker");
  EXPECT_EQ(watcher.StartNTservice().outcome, ServiceActionOutcome::kFailed);
  watcher.Init();
  watcher.EnableStatusAutoRefresh(5);
  EXPECT_FALSE(watcher.StatusTimer().enabled) << "no status timer without a service name";
  EXPECT_EQ(watcher.StopNTservice().outcome, ServiceActionOutcome::kFailed);
  EXPECT_TRUE(manager.calls.empty());
}

TEST(ServiceWatcher, RefreshSettings) {
  struct Case {
    std::string text;
    int status_seconds;
    int log_seconds;
    std::int64_t tail_bytes;
  };
  const std::vector<Case> cases = {
      {"0", 1, 0, 1024},       {"1", 1, 1, 1024},          {"2", 2, 2, 1024},
      {"99", 99, 99, 1024},    {"150", 99, 99, 1024},      {"-5", 1, 0, 1024},
      {"abc", 99, 0, 4096},    {"", 99, 0, 4096},          {"4096", 99, 99, 4096},
      {"200000", 99, 99, 99999}, {" 7 ", 7, 7, 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusRefreshSeconds(c.text), c.status_seconds) << c.text;
    EXPECT_EQ(LogRefreshSeconds(c.text), c.log_seconds) << c.text;
    EXPECT_EQ(LogTailBytes(c.text), c.tail_bytes) << c.text;
  }
}

}  // namespace
}  // namespace k27305
