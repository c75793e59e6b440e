// The service control and activity windows against a stand-in systemctl first on PATH: the coloured label
// and its messages for each state, refused requests, a systemctl that never answers, and the log tail.

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "service/systemctl_service_manager.h"
#include "support/program_setup.h"
#include "support/qt_test_support.h"
#include "support/scripted_boxes.h"
#include "support/systemctl_stub.h"
#include "support/temp_folder.h"
#include "ui/common_nt_activity.h"
#include "ui/common_nt_control.h"
#include "ui/window_svc_watcher.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Drives the service control window and the activity window in an offscreen application against a
// scripted systemctl stub, checking label text and colour, the detail line, which buttons are
// enabled, the message boxes raised and the timers. SetUp names the service and sets one-second
// refresh intervals before each test, and TearDown resets the process flags and the log
// afterwards. Each test configures the stub before it opens a window, because OpenControl and
// OpenActivity only return once the first status answer or log refresh has arrived. kWaitMs bounds
// every wait on a signal or QTRY condition.
constexpr int kWaitMs = 20000;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Yields no colour unless the label paints its own background: without autoFillBackground the
// Window palette entry is never drawn, so comparing against an Rgb fails instead of passing on an
// unused palette value.
std::optional<Rgb> Background(const QLabel& label) {
  if (!label.autoFillBackground()) return std::nullopt;
  const QColor color = label.palette().color(QPalette::Window);
  return Rgb{color.red(), color.green(), color.blue()};
}

// Receives the addresses the windows ask the desktop to open.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  // Registers this object for the "file" scheme, so QDesktopServices::openUrl on a local file
  // calls the Open slot and records the address instead of handing it to a desktop application.
  // The slot is named as a string, so it must stay declared under public slots.
  OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  // Unregistering matters because the scheme has a single handler; a handler left behind would
  // point at a destroyed object in later tests.
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }

  // Addresses in the order they were opened; tests read it right after the dispatch that should
  // open one.
  std::vector<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

class ServiceViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before any window is built.
    OffscreenApplication();
    DefineProgramConfiguration();
    UseLog(folder_.Path(), 0);
    AppFlags().ProgramFolder = folder_.Path();
    AppConfig().item("OPTIONS\\INSTANCE_SERVICE_NAME", "K27305");
    // One-second status and log refreshes keep the tests that wait for a timer tick short.
    AppConfig().item("OPTIONS\\REFRESH_STATUS_SECONDS", "1");
    AppConfig().item("OPTIONS\\REFRESH_LOG_SECONDS", "1");
    AppConfig().item("OPTIONS\\REFRESH_LOGSIZE", "4096");
    // Switched off so that message boxes are not silenced; every assertion on boxes_ counts on
    // them.
    AppMsgBox().SilentOperation(false);
  }
  void TearDown() override {
    // Restores default flags, so the ProgramFolder set in SetUp does not leak into later tests in
    // the same process.
    AppFlags() = ProcessFlags{};
    // The log lives in folder_, so it is closed here, before the fixture's members are destroyed.
    AppLog().closeLog();
    AppLog().Enabled(false);
  }

  // systemctl with short time limits, so that a stand-in that never answers is given up quickly.
  static std::shared_ptr<ServiceManager> Systemctl() {
    // Both limits are 1500 ms; with them, the test with a hanging stub expects the detail line to
    // read "within 2 s".
    SystemctlOptions options;
    options.query_timeout = std::chrono::milliseconds(1500);
    options.action_timeout = std::chrono::milliseconds(1500);
    return std::make_shared<SystemctlServiceManager>(options);
  }

  // The control window once its first status query was answered.
  static std::unique_ptr<CommonNTControl> OpenControl() {
    // Each window gets its own manager instance.
    auto control = std::make_unique<CommonNTControl>(nullptr, Systemctl());
    // The spy is attached after the constructor has returned, so this relies on Initialised being
    // emitted later from the event loop; a signal emitted inside the constructor would be missed
    // and the wait would time out.
    QSignalSpy initialised(control.get(), &CommonNTControl::Initialised);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // on a timeout the window is still returned and the caller's own checks show what it displays.
    EXPECT_TRUE(initialised.wait(kWaitMs));
    return control;
  }

  // The activity window is given this path; the tests write the log file's path into it, or delete
  // it to leave the window without a log.
  std::string Marker() const { return folder_.File("marker.log_handle"); }

  // The activity window once it shows the configured tail of the log.
  std::unique_ptr<CommonNTActivity> OpenActivity() {
    auto view = std::make_unique<CommonNTActivity>(nullptr, Systemctl(), Marker());
    // Both spies are attached before any waiting, so neither signal can be lost while the other is
    // awaited.
    QSignalSpy refreshed(view->Watcher(), &WindowSvcWatcher::LogRefreshed);
    QSignalSpy initialised(view.get(), &CommonNTActivity::ServiceControlInitialised);
    EXPECT_TRUE(refreshed.wait(kWaitMs));
    // Initialised may already have come while LogRefreshed was awaited; the spy holds it then, and
    // waiting again would block until the timeout because the signal is not repeated.
    if (initialised.isEmpty()) {
      EXPECT_TRUE(initialised.wait(kWaitMs));
    }
    return view;
  }

  SystemctlStub stub_;
  TempFolder folder_{"k27305-service-views"};
  // Boxes accumulate over a whole test, so the looping tests note the count before each case and
  // compare against it.
  ScriptedBoxes boxes_;
};

TEST_F(ServiceViews, TheLabelShowsEachStateInItsColourAndAServiceThatCannotBeWatchedSaysWhy) {
  struct Case {
    std::string state;
    std::string refuse;
    std::string known;
    bool found;
    std::string caption;
    Rgb colour;
    std::string detail;
    std::string box;  // the whole prompt of the one box expected, or "" for none
  };
  // The last two cases leave the service unwatchable: the stub knows only another unit, or refuses
  // the properties query. Then the caption is N/A, add and stop are disabled, exactly one box
  // gives the reason and the status timer stays off.
  const std::vector<Case> cases = {
      {"active", "", "k27305.service", true, "Running", kStatusGreen, "k27305.service: active (running)", ""},
      {"inactive", "", "k27305.service", true, "Stopped", kStatusRed, "k27305.service: inactive (dead)", ""},
      {"activating", "", "k27305.service", true, "Start Pending", kStatusRed,
       "k27305.service: activating (start)", ""},
      {"frozen", "", "k27305.service", true, "Paused", kStatusRed, "k27305.service: active (running), frozen",
       ""},
      {"active", "", "other.service", false, "N/A", kStatusRed,
       "systemd has no unit K27305.service nor k27305.service",
       "Failed to Initialize Service Control for the following reason : \r\nService not found (K27305)\r\n"
       "systemd has no unit K27305.service nor k27305.service"},
      {"active", "show-denied", "k27305.service", false, "N/A", kStatusRed,
       "Failed to get properties: Access denied",
       "Failed to Initialize Service Control for the following reason : \r\nUnable to connect to service "
       "manager\r\nFailed to get properties: Access denied"},
  };
  // A fresh window per case, opened after the stub is configured; it is destroyed at the end of
  // the iteration.
  for (const Case& c : cases) {
    stub_.State(c.state);
    stub_.Refuse(c.refuse);
    stub_.Known(c.known);
    // Counted before the window opens, because its initialisation is what raises the box.
    const size_t boxes_before = boxes_.Boxes().size();
    const auto control = OpenControl();
    EXPECT_EQ(control->windowTitle().toStdString(), "NT Service Status and Control");
    EXPECT_EQ(control->UIsvcLabel()->text().toStdString(), c.caption) << c.state << " " << c.known;
    EXPECT_EQ(Background(*control->UIsvcLabel()), c.colour) << c.state << " " << c.known;
    EXPECT_EQ(control->Detail()->text().toStdString(), c.detail) << c.state;
    EXPECT_EQ(control->findChild<QPushButton*>("add")->isEnabled(), c.found) << c.state;
    EXPECT_EQ(control->findChild<QPushButton*>("stop")->isEnabled(), c.found) << c.state;
    const std::vector<RecordedBox> boxes = boxes_.Boxes();
    if (c.box.empty()) {
      // The message is only streamed on failure, when there are more boxes than before, so back()
      // is always valid when it runs.
      EXPECT_EQ(boxes.size(), boxes_before) << c.state << ": " << boxes.back().prompt;
      // Retried rather than checked at once, since the timer may start only after Initialised.
      QTRY_VERIFY_WITH_TIMEOUT(control->Watcher()->StatusTimer()->isActive(), kWaitMs);
    } else {
      ASSERT_EQ(boxes.size(), boxes_before + 1) << c.state;
      EXPECT_EQ(boxes.back().prompt, c.box);
      // With no service to watch, the timer is not started at all, so it is checked at once.
      EXPECT_FALSE(control->Watcher()->StatusTimer()->isActive()) << c.state;
    }
  }
}

TEST_F(ServiceViews, StartAndStopShowTheirPendingStatesAndTheTimerFollowsTheService) {
  stub_.State("inactive");
  const auto control = OpenControl();
  // The status bar repeats the configured name, the unit it resolved to and the one-second
  // interval from SetUp.
  EXPECT_EQ(control->StatusBar1()->findChild<QLabel*>("lblServiceName")->text().toStdString(),
            "Watching K27305 (k27305.service); the state is checked every 1 second(s).");
  // Forgets the calls made while the window opened, so only those caused by the start request are
  // searched below.
  stub_.ClearCalls();

  QSignalSpy finished(control.get(), &CommonNTControl::ActionFinished);
  control->DispatchKey("add");
  // Checked synchronously, right after the dispatch: the button is disabled while a request is
  // under way.
  EXPECT_FALSE(control->findChild<QPushButton*>("add")->isEnabled()) << "one request at a time";
  ASSERT_TRUE(finished.wait(kWaitMs));
  const std::vector<std::string> calls = stub_.Calls();
  // The stub records each argument in brackets. --no-block makes systemctl return without waiting
  // for the unit to finish starting, which is why the label shows a pending state afterwards.
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "[--no-pager] [--no-ask-password] [--no-block] [start] [k27305.service]"),
            calls.end());
  // The stub still reports inactive after the start, and the window shows Start Pending in red
  // until the state changes.
  EXPECT_EQ(control->UIsvcLabel()->text().toStdString(), "Start Pending");
  EXPECT_EQ(Background(*control->UIsvcLabel()), kStatusRed);
  EXPECT_TRUE(control->findChild<QPushButton*>("add")->isEnabled());
  // isVisibleTo is used because the window was never shown; it tells whether the refusal label
  // would be visible once it is.
  EXPECT_FALSE(control->Refusal()->isVisibleTo(control.get()));

  // systemd finishes the start: the next tick of the status timer shows it.
  stub_.State("active");
  // The one-second status timer picks the new state up, so this retries until the label changes.
  QTRY_COMPARE_WITH_TIMEOUT(control->UIsvcLabel()->text(), QString("Running"), kWaitMs);
  EXPECT_EQ(Background(*control->UIsvcLabel()), kStatusGreen);

  control->DispatchKey("stop");
  // The same spy is reused; wait() returns on the next emission, not on the one already recorded.
  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_EQ(control->UIsvcLabel()->text().toStdString(), "Stop Pending");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ServiceViews, ARefusedRequestShowsTheRealStateAndSaysWhy) {
  struct Case {
    std::string refuse;
    bool can_freeze;
    std::string state;
    const char* key;
    std::string caption;
    Rgb colour;
    std::vector<std::string> reason_parts;  // empty: accepted
  };
  // The first two cases are refused by the stub and the label keeps the real state; the third asks
  // to pause a service that cannot be frozen; the last two are accepted and the label moves to
  // Paused or back to Running.
  const std::vector<Case> cases = {
      {"access-denied",
       true,
       "inactive",
       "add",
       "Stopped",
       kStatusRed,
       {"systemctl refused to start k27305.service: Access denied.", "sudo systemctl start k27305.service",
        "polkit rule", "The service is Stopped."}},
      {"auth",
       true,
       "active",
       "stop",
       "Running",
       kStatusGreen,
       {"Interactive authentication required", "sudo systemctl stop k27305.service",
        "The service is Running."}},
      {"", false, "active", "pause", "Running", kStatusGreen, {"Pause is not supported", "cgroup v2"}},
      {"", true, "active", "pause", "Paused", kStatusRed, {}},
      {"", true, "frozen", "continue", "Running", kStatusGreen, {}},
  };
  for (const Case& c : cases) {
    stub_.State(c.state);
    stub_.Refuse(c.refuse);
    stub_.CanFreeze(c.can_freeze);
    const auto control = OpenControl();
    // Shown, so that isVisible on the refusal label can become true; isVisible is false for any
    // widget whose window is hidden.
    control->show();
    // Counted after OpenControl, so that only boxes caused by the request itself are compared.
    const size_t boxes_before = boxes_.Boxes().size();
    QSignalSpy finished(control.get(), &CommonNTControl::ActionFinished);
    control->DispatchKey(c.key);
    ASSERT_TRUE(finished.wait(kWaitMs)) << c.key;
    EXPECT_EQ(control->UIsvcLabel()->text().toStdString(), c.caption) << c.key << " " << c.refuse;
    EXPECT_EQ(Background(*control->UIsvcLabel()), c.colour) << c.key;
    const std::vector<RecordedBox> boxes = boxes_.Boxes();
    if (c.reason_parts.empty()) {
      EXPECT_EQ(boxes.size(), boxes_before) << c.key;
      EXPECT_FALSE(control->Refusal()->isVisible());
      continue;
    }
    ASSERT_EQ(boxes.size(), boxes_before + 1) << c.key;
    // The box and the label in the window carry the same text.
    EXPECT_EQ(boxes.back().prompt, control->Refusal()->text().toStdString());
    EXPECT_TRUE(control->Refusal()->isVisible());
    // Each part only has to occur somewhere in the prompt, so the wording around it may change.
    for (const std::string& part : c.reason_parts) {
      EXPECT_TRUE(Contains(boxes.back().prompt, part)) << c.key << ": " << boxes.back().prompt;
    }
  }
}

TEST_F(ServiceViews, ASystemctlThatNeverAnswersLeavesTheWindowAnsweringAndShowsNotAvailable) {
  stub_.State("hang");
  int ticks = 0;
  // A 20 ms timer counts turns of the event loop while the window waits for a systemctl that never
  // answers; more than ten ticks means the loop kept running for over 200 ms instead of blocking.
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  const auto control = OpenControl();
  EXPECT_GT(ticks, 10) << "the event loop turned while systemctl did not answer";
  EXPECT_EQ(control->UIsvcLabel()->text().toStdString(), "N/A");
  EXPECT_EQ(Background(*control->UIsvcLabel()), kStatusRed);
  EXPECT_EQ(control->Detail()->text().toStdString(), "'systemctl' did not answer within 2 s");
}

TEST_F(ServiceViews, TheStatusRefreshSettingSetsTheStatusTimer) {
  stub_.State("active");
  // Worked values: "0" gives 1000 ms, "5" gives 5000 ms, and both the non-number "abc" and "250"
  // give 99000 ms.
  for (const auto& [setting, interval] :
       std::vector<std::pair<std::string, int>>{{"0", 1000}, {"5", 5000}, {"abc", 99000}, {"250", 99000}}) {
    // Changed before each window opens, and each new window's timer is then checked.
    AppConfig().item("OPTIONS\\REFRESH_STATUS_SECONDS", setting);
    const auto control = OpenControl();
    QTimer& timer = *control->Watcher()->StatusTimer();
    EXPECT_EQ(timer.objectName().toStdString(), "SVCCOM_Status_Timer");
    // The timer may start only after initialisation, so this retries.
    QTRY_VERIFY_WITH_TIMEOUT(timer.isActive(), kWaitMs);
    EXPECT_EQ(timer.interval(), interval) << setting;
  }
}

// A log of `lines` lines of 50 bytes each: "line NN" padded, CR LF.
std::string LogOfLines(int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    std::string line =
        "12:00:" + std::string(n < 10 ? "0" : "") + std::to_string(n) + " : line " + std::to_string(n);
    line.resize(48, '.');
    text += line + "\r\n";
  }
  return text;
}

// The box text of lines `last` down to `first` of LogOfLines.
std::string NewestFirst(int last, int first) {
  const std::string all = LogOfLines(last);
  std::string text;
  for (int n = last; n >= first; --n) {
    if (!text.empty()) text += "\n";
    text += all.substr(static_cast<std::size_t>(n - 1) * 50, 48);
  }
  return text;
}

TEST_F(ServiceViews, TheActivityViewShowsTheEndOfTheLogTheMarkerNamesNewestFirst) {
  stub_.State("active");
  struct Case {
    std::string name;
    std::optional<int> lines;  // none: no marker file
    std::string tail_size;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a short log shown whole", 2, "4096", NewestFirst(2, 1)},
      {"a log longer than the tail, its first line cut", 40, "1024", NewestFirst(40, 21)},
      {"no marker file", std::nullopt, "4096", ""},
  };
  for (const Case& c : cases) {
    // Removed on every case, so that the case without a marker really has none left from the case
    // before.
    std::remove(Marker().c_str());
    if (c.lines) {
      WriteWholeFile(folder_.File("service.log"), LogOfLines(*c.lines));
      // The marker holds the log's path followed by CR LF; the other tests write it with only LF
      // or with no line end, and each is read.
      WriteWholeFile(Marker(), folder_.File("service.log") + "\r\n");
    }
    AppConfig().item("OPTIONS\\REFRESH_LOGSIZE", c.tail_size);
    const auto view = OpenActivity();
    EXPECT_EQ(view->UI_logview()->toPlainText().toStdString(), c.shown) << c.name;
    EXPECT_EQ(view->windowTitle().toStdString(), "NT Service Activity View for 'K27305'");
    EXPECT_EQ(view->HiddenStatus()->text().toStdString(), "Running");
    EXPECT_EQ(Background(*view->HiddenStatus()), kStatusGreen);
    // front() only runs on failure, when at least one box exists.
    EXPECT_TRUE(boxes_.Boxes().empty()) << c.name << ": " << boxes_.Boxes().front().prompt;
  }
}

TEST_F(ServiceViews, NewLinesAppearOnTheLogTimerAndOrderOpensTheLogFile) {
  stub_.State("inactive");
  const std::string log = folder_.File("service.log");
  WriteWholeFile(log, LogOfLines(3));
  WriteWholeFile(Marker(), log + "\n");
  const auto view = OpenActivity();
  EXPECT_EQ(view->Watcher()->LogTimer()->objectName().toStdString(), "SVCCOM_Log_Timer");
  // 1000 ms comes from REFRESH_LOG_SECONDS set to 1 in SetUp.
  EXPECT_EQ(view->Watcher()->LogTimer()->interval(), 1000);
  EXPECT_EQ(view->HiddenStatus()->text().toStdString(), "Stopped");

  // Appended while the window is open; the next log tick puts the new line at the top of the view,
  // which is what section 0 reads.
  std::ofstream(log, std::ios::app) << "12:00:59 : the newest line\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(view->UI_logview()->toPlainText().section('\n', 0, 0),
                            QString("12:00:59 : the newest line"), kWaitMs);

  // "refresh" reads at once; "order" hands the log file to the desktop.
  std::ofstream(log, std::ios::app) << "12:01:00 : one more\r\n";
  // Attached before the dispatch, so the refresh it causes is not missed.
  QSignalSpy refreshed(view->Watcher(), &WindowSvcWatcher::LogRefreshed);
  view->DispatchKey("refresh");
  ASSERT_TRUE(refreshed.wait(kWaitMs));
  EXPECT_EQ(view->UI_logview()->toPlainText().section('\n', 0, 0).toStdString(), "12:01:00 : one more");
  // Installed just before "order", and checked right after it, so opening the file has to happen
  // during the dispatch.
  OpenedUrls opened;
  view->DispatchKey("order");
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(QString::fromStdString(log)));
}

TEST_F(ServiceViews, WithoutTheServiceTheActivityViewSaysWhyAndStillShowsItsLog) {
  // With only another unit known, service control fails, but the log part of the window must still
  // work.
  stub_.Known("other.service");
  WriteWholeFile(folder_.File("service.log"), LogOfLines(2));
  // This marker has no line end at all.
  WriteWholeFile(Marker(), folder_.File("service.log"));
  const auto view = OpenActivity();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  // rfind with a start of 0 tests for a prefix; the rest of the prompt is not compared.
  EXPECT_EQ(
      boxes_.Boxes()[0].prompt.rfind("Failed to Initialize Service Control for the following reason : \r\n"
                                     "Service not found (K27305)",
                                     0),
      0u);
  EXPECT_EQ(view->UI_logview()->toPlainText().toStdString(), NewestFirst(2, 1));
  EXPECT_EQ(view->HiddenStatus()->text().toStdString(), "N/A");

  // Without a marker file there is no log file to open, and the window says so.
  std::remove(Marker().c_str());
  QSignalSpy refreshed(view->Watcher(), &WindowSvcWatcher::LogRefreshed);
  view->DispatchKey("refresh");
  ASSERT_TRUE(refreshed.wait(kWaitMs));
  EXPECT_EQ(view->UI_logview()->toPlainText().toStdString(), "");
  OpenedUrls opened;
  view->DispatchKey("order");
  EXPECT_TRUE(opened.urls.empty());
  EXPECT_EQ(boxes_.Boxes().back().prompt,
            "The service has not named a log file yet: it has not run in this program folder.");
}

}  // namespace
}  // namespace k27305::testing

#include "service_views_test.moc"
