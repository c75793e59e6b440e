/*
 * Runs every call of the core service watcher off the window thread and brings its results back to
 * the window. Calls go into one of two lanes, status or log; Queue appends a job to the lane's
 * deque, and RunNext starts the front job only when none is running. A finished job clears the
 * lane's running flag, hands its result to `done`, then starts the next job. Each job returns a
 * snapshot (StatusView or LogView) copied from the core watcher. TakeStatus and TakeLog store that
 * snapshot, paint the label or box, and set the matching timer from it.
 */
#include "ui/window_svc_watcher.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <utility>

#include "service/systemctl_service_manager.h"
#include "ui/background_task.h"
#include "ui/qt_text.h"

namespace k27305 {
namespace {

struct InitOutcome {
  bool succeeded = false;
  std::string error_message;
};

// Restarts the timer only when it is stopped or its interval changed. QTimer::start restarts the
// countdown, so applying the same setting after every call would otherwise keep pushing the next
// tick back.
void ApplyTimer(QTimer& timer, const QENntSvcWatcher::TimerSetting& setting) {
  if (!setting.enabled) {
    timer.stop();
  } else if (!timer.isActive() || timer.interval() != setting.interval_ms) {
    timer.start(setting.interval_ms);
  }
}

// The log text as the box shows it: one line per line, without the CR of the file's line ends.
QString BoxText(const std::string& text) {
  // For example "a\r\nb\r\n" becomes "a\nb". The trailing newline is chopped so that the box shows
  // no empty last line.
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (shown.endsWith('\n')) shown.chop(1);
  return shown;
}

// Keeps the place a person scrolled to when the text changes under it.
void SetLogText(QPlainTextEdit& box, const std::string& text) {
  const QString shown = BoxText(text);
  // Unchanged text returns early, so a refresh that reads the same log leaves the view and its
  // selection alone.
  if (box.toPlainText() == shown) return;
  QScrollBar* bar = box.verticalScrollBar();
  // setPlainText moves the view, so the bar's value is taken first and put back afterwards;
  // QScrollBar clamps it when the new text is shorter.
  const int at = bar->value();
  box.setPlainText(shown);
  bar->setValue(at);
}

}  // namespace

void PaintStatusLabel(QLabel& label, const StatusLabel& status) {
  label.setText(ToQString(status.caption));
  // Without a background only the caption changes, and the label keeps its current palette.
  if (!status.background) return;
  QPalette palette = label.palette();
  palette.setColor(QPalette::Window,
                   QColor(status.background->red, status.background->green, status.background->blue));
  // The text is forced to black so that it stays readable on any background the rules give.
  palette.setColor(QPalette::WindowText, Qt::black);
  // A QLabel paints its Window colour only with auto-fill on.
  label.setAutoFillBackground(true);
  label.setPalette(palette);
}

struct WindowSvcWatcher::Core {
  // `manager` is declared before `watcher`, so it is built first; the watcher is handed a
  // reference to it, and that order must stay.
  Core(std::shared_ptr<ServiceManager> service_manager, std::string marker_file_path)
      : manager(std::move(service_manager)), watcher(*manager, std::move(marker_file_path)) {}

  std::shared_ptr<ServiceManager> manager;
  QENntSvcWatcher watcher;
};

WindowSvcWatcher::WindowSvcWatcher(QObject* parent, std::shared_ptr<ServiceManager> manager,
                                   std::string marker_file_path)
    : QObject(parent),
      core_(std::make_shared<Core>(manager ? std::move(manager) : std::make_shared<SystemctlServiceManager>(),
                                   std::move(marker_file_path))),
      status_timer_(new QTimer(this)),
      log_timer_(new QTimer(this)) {
  // Each timer is a child of this object, so it is deleted with it.
  status_timer_->setObjectName("SVCCOM_Status_Timer");
  log_timer_->setObjectName("SVCCOM_Log_Timer");
  connect(status_timer_, &QTimer::timeout, this, [this] {
    // A tick queues nothing while a status call runs or waits, so slow answers cannot pile up.
    if (status_lane_.Idle()) UpdateStatus();
  });
  connect(log_timer_, &QTimer::timeout, this, [this] {
    if (log_lane_.Idle()) RefreshLog();
  });
}

WindowSvcWatcher::~WindowSvcWatcher() = default;

WindowSvcWatcher::StatusView WindowSvcWatcher::ViewStatus(const QENntSvcWatcher& watcher) {
  return {watcher.NTserviceNAME(), watcher.LastStatus(), watcher.Label(), watcher.StatusTimer()};
}

WindowSvcWatcher::LogView WindowSvcWatcher::ViewLog(const QENntSvcWatcher& watcher,
                                                    std::optional<std::string> text) {
  return {std::move(text), watcher.LastLogFilePath(), watcher.LogTimer()};
}

template <typename Work, typename Done>
void WindowSvcWatcher::Queue(Lane& lane, Work work, Done done) {
  // The lane is captured by reference, so it must live as long as this object. Each background job
  // takes its own copy of `core_`, which keeps the watcher alive for the length of that job.
  lane.waiting.push_back([this, &lane, work = std::move(work), done = std::move(done)]() mutable {
    RunInBackground(
        this, [core = core_, work = std::move(work)]() mutable { return work(core->watcher); },
        [this, &lane, done = std::move(done)](const auto& result) mutable {
          // The running flag is cleared before `done` runs. A Queue from inside `done` only
          // appends to the deque, and RunNext below still starts the older waiting job first.
          lane.running = false;
          done(result);
          RunNext(lane);
        });
  });
  if (!lane.running) RunNext(lane);
}

void WindowSvcWatcher::RunNext(Lane& lane) {
  // Another job is started only when none is running, which keeps each lane to one job at a time.
  if (lane.running || lane.waiting.empty()) return;
  std::function<void()> next = std::move(lane.waiting.front());
  lane.waiting.pop_front();
  // The flag is set before the job starts, so any Queue made meanwhile waits in the deque.
  lane.running = true;
  next();
}

// Called before any other call, so that no call under way reads the flag meanwhile.
bool WindowSvcWatcher::Init() { return core_->watcher.Init(); }

void WindowSvcWatcher::InitServiceControl(const QString& LocalNTserviceName, QLabel* status_label) {
  // The label is stored at once, so this call and every later status call paint it.
  status_label_ = status_label;
  Queue(
      status_lane_,
      [name = ToStdString(LocalNTserviceName)](QENntSvcWatcher& watcher) {
        InitOutcome outcome;
        outcome.succeeded = watcher.InitServiceControl(name, outcome.error_message);
        return std::pair{outcome, ViewStatus(watcher)};
      },
      [this](const std::pair<InitOutcome, StatusView>& result) {
        const auto& [outcome, view] = result;
        // TakeStatus paints only when a service name is known. That is why the failure case below
        // paints the label itself.
        TakeStatus(view);
        // Without a service the label shows what the query found: "N/A" on red when it found no state.
        if (!outcome.succeeded && status_label_)
          PaintStatusLabel(*status_label_, StatusLabelFor(view.status.text));
        emit ServiceControlInitialised(outcome.succeeded, ToQString(outcome.error_message));
      });
}

void WindowSvcWatcher::InitLogView(QPlainTextEdit* outputTextBox) {
  log_box_ = outputTextBox;
  // The box is emptied on the window thread right away, before the first read of the log comes
  // back.
  if (log_box_) log_box_->clear();
  Queue(
      log_lane_,
      [](QENntSvcWatcher& watcher) {
        InitOutcome outcome;
        outcome.succeeded = watcher.InitLogView(outcome.error_message);
        return std::pair{outcome, ViewLog(watcher, watcher.LogText())};
      },
      [this](const std::pair<InitOutcome, LogView>& result) {
        TakeLog(result.second);
        emit LogViewInitialised(result.first.succeeded, ToQString(result.first.error_message));
      });
}

void WindowSvcWatcher::EnableStatusAutoRefresh(int IntervalINseconds) {
  // The setting goes through the status lane, so it takes effect after the status calls queued
  // before it. TakeStatus then starts or stops the timer.
  Queue(
      status_lane_,
      [IntervalINseconds](QENntSvcWatcher& watcher) {
        watcher.EnableStatusAutoRefresh(IntervalINseconds);
        return ViewStatus(watcher);
      },
      [this](const StatusView& view) { TakeStatus(view); });
}

void WindowSvcWatcher::EnableLogAutoRefresh(int IntervalINseconds, std::int64_t bufferSizeBytes) {
  Queue(
      log_lane_,
      [IntervalINseconds, bufferSizeBytes](QENntSvcWatcher& watcher) {
        watcher.EnableLogAutoRefresh(IntervalINseconds, bufferSizeBytes);
        // No text is passed, so the box keeps what it shows and only the path and timer are taken.
        return ViewLog(watcher, std::nullopt);
      },
      [this](const LogView& view) { TakeLog(view); });
}

void WindowSvcWatcher::UpdateStatus() {
  Queue(
      status_lane_,
      [](QENntSvcWatcher& watcher) {
        watcher.OnStatusTimer();
        return ViewStatus(watcher);
      },
      [this](const StatusView& view) {
        TakeStatus(view);
        emit StatusUpdated();
      });
}

void WindowSvcWatcher::RefreshLog() {
  Queue(
      log_lane_,
      [](QENntSvcWatcher& watcher) {
        std::optional<std::string> text = watcher.OnLogTimer();
        return ViewLog(watcher, std::move(text));
      },
      [this](const LogView& view) {
        TakeLog(view);
        // LogRefreshed is emitted only when OnLogTimer returned text.
        if (view.text) emit LogRefreshed();
      });
}

void WindowSvcWatcher::Act(ServiceActionResult (QENntSvcWatcher::*action)()) {
  // The flag is set when the action is queued, so it is already true while the action waits behind
  // earlier status calls.
  action_running_ = true;
  Queue(
      status_lane_,
      [action](QENntSvcWatcher& watcher) {
        // The member pointer lets the four service actions share this one path.
        ServiceActionResult result = (watcher.*action)();
        return std::pair{result, ViewStatus(watcher)};
      },
      [this](const std::pair<ServiceActionResult, StatusView>& result) {
        action_running_ = false;
        TakeStatus(result.second);
        emit StatusUpdated();
        emit ActionFinished(result.first);
      });
}

void WindowSvcWatcher::StartNTservice() { Act(&QENntSvcWatcher::StartNTservice); }
void WindowSvcWatcher::StopNTservice() { Act(&QENntSvcWatcher::StopNTservice); }
void WindowSvcWatcher::PauseNTservice() { Act(&QENntSvcWatcher::PauseNTservice); }
void WindowSvcWatcher::ContinueNTservice() { Act(&QENntSvcWatcher::ContinueNTservice); }

void WindowSvcWatcher::TakeStatus(const StatusView& view) {
  service_name_ = view.service_name;
  last_status_ = view.status;
  label_ = view.label;
  // Without a service name the label is left as it is. The timer setting is applied after every
  // status call.
  if (status_label_ && !service_name_.empty()) PaintStatusLabel(*status_label_, label_);
  ApplyTimer(*status_timer_, view.timer);
}

void WindowSvcWatcher::TakeLog(const LogView& view) {
  // The path is taken on every log call, even when no text was read.
  last_log_file_path_ = view.path;
  if (view.text && log_box_) SetLogText(*log_box_, *view.text);
  ApplyTimer(*log_timer_, view.timer);
}

}  // namespace k27305
