/*
 * Tests the pure helpers behind the service-status window. They cover the caption and colour for a
 * status text, and the check that turns a service name into a systemd unit name. They also cover
 * the mapping of systemctl show output to a state, a text and a detail, the window message texts,
 * and the three refresh settings read from one setting text. Every test feeds strings and compares
 * the results, so none touches a real service manager.
 */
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
  // Only Running is green; every other known status is red. Each ERROR text becomes the caption
  // N/A, and an empty text gives an empty caption with no colour.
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
  // Pins the colour values, so the table above cannot pass with the two constants swapped.
  EXPECT_EQ(kStatusGreen, (Rgb{0, 255, 0}));
  EXPECT_EQ(kStatusRed, (Rgb{255, 0, 0}));
}

TEST(ServiceStatus, ServiceNamesAndUnits) {
  struct Case {
    std::string name;
    std::optional<std::string> unit;
  };
  // A name gets .service appended unless it already ends with it, and its case is kept. Refused:
  // an empty instance after @, a leading dash that systemctl would read as an option, blanks,
  // shell characters, slashes, backslashes and control characters. The length limit lies between
  // 240 and 241 characters before the suffix.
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

TEST(ServiceStatus, SystemdStatesBecomeStatusTexts) {
  struct Case {
    std::string show;
    ServiceState state;
    std::string text;
    std::string detail;
  };
  // The shared prefix of a unit that is found and loaded, so the rows differ only in their state
  // lines.
  const std::string unit = "Id=k27305.service\nLoadState=loaded\n";
  // ActiveState picks the state and SubState goes in parentheses. FreezerState frozen, freezing or
  // thawing turns an active unit into paused, pause pending or continue pending, and that word is
  // appended; running is not appended. A Result other than success is added as result, and a
  // masked unit adds unit masked. An unknown ActiveState gives kUnknown with an empty text but
  // keeps its detail. A unit that is not found, or empty output, is an error with an empty detail.
  const std::vector<Case> cases = {
      {unit + "ActiveState=active\nSubState=running\nFreezerState=running\nResult=success\n",
       ServiceState::kRunning, "Running", "active (running)"},
      {unit + "ActiveState=reloading\nSubState=reload\n", ServiceState::kRunning, "Running",
       "reloading (reload)"},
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

TEST(ServiceWatcher, WindowTexts) {
  // Each reason follows a fixed lead-in and a CR LF pair.
  EXPECT_EQ(ServiceControlInitFailedMessage("Service not found (K27305)"),
            "Failed to Initialize Service Control for the following reason : \r\nService not found (K27305)");
  EXPECT_EQ(LogViewInitFailedMessage("x"), "Failed to Initialize Log View for the following reason : \r\nx");
  EXPECT_EQ(ActivityViewCaption("K27305"), "NT Service Activity View for 'K27305'");
}

TEST(ServiceWatcher, RefreshSettings) {
  struct Case {
    std::string text;
    int status_seconds;
    int log_seconds;
    std::int64_t tail_bytes;
  };
  // One setting text feeds three values. Status seconds are held to 1..99, with 99 for a
  // non-number. Log seconds are held to 0..99, with 0 for a non-number. Tail bytes are held to
  // 1024..99999, with 4096 for a non-number. Blanks around the number are ignored, so " 7 " reads
  // as 7.
  const std::vector<Case> cases = {
      {"0", 1, 0, 1024},      {"1", 1, 1, 1024},         {"2", 2, 2, 1024},    {"99", 99, 99, 1024},
      {"150", 99, 99, 1024},  {"-5", 1, 0, 1024},        {"abc", 99, 0, 4096}, {"", 99, 0, 4096},
      {"4096", 99, 99, 4096}, {"200000", 99, 99, 99999}, {" 7 ", 7, 7, 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusRefreshSeconds(c.text), c.status_seconds) << c.text;
    EXPECT_EQ(LogRefreshSeconds(c.text), c.log_seconds) << c.text;
    EXPECT_EQ(LogTailBytes(c.text), c.tail_bytes) << c.text;
  }
}

}  // namespace
}  // namespace k27305
