// Renders the main window after a real import of the demo data, and every window it opens, to PNG files.
//
//   k27305-screenshots OUTPUT_FOLDER [HELP_FOLDER]
//
// Runs in the program folder of K27305_HOME (scripts/screenshots.sh configures one for the demo stand-ins)
// on any Qt platform, offscreen included. Each window is shown with real data: the collectors and the
// variables of the demo database, the activity of a real import, the records of a real read of the demo
// tenant, and the log and last-run dates of a service run (scripts/screenshots.sh runs the service once
// before). Only systemd is played: the service views are shown for a running unit.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "csv/common_var_gatherer_csv.h"
#include "import/source_read_test.h"
#include "log/qen_msg_box_handler.h"
#include "service/service_manager.h"
#include "start/help_file.h"
#include "start/program_entry_point.h"
#include "ui/activity_list_model.h"
#include "ui/common_config_advanced.h"
#include "ui/common_config_ai_mapping.h"
#include "ui/common_config_collector.h"
#include "ui/common_config_connection.h"
#include "ui/common_config_nt_svc.h"
#include "ui/common_config_units.h"
#include "ui/common_help_about.h"
#include "ui/common_last_run_viewer.h"
#include "ui/common_nt_activity.h"
#include "ui/common_nt_control.h"
#include "ui/common_pick_variable.h"
#include "ui/common_pick_variable_csv.h"
#include "ui/common_test_source.h"
#include "ui/common_ui.h"
#include "ui/common_ui_date_picker.h"
#include "ui/common_ui_date_picker_utc.h"
#include "ui/common_ui_super_user_login.h"
#include "ui/config_password_dialog.h"
#include "ui/custom_config.h"
#include "ui/help_window.h"
#include "ui/key_table_model.h"
#include "ui/qt_msg_box_presenter.h"
#include "ui/unit_conversion_model.h"
#include "ui/variable_picker_model.h"
#include "ui/window_import_run.h"
#include "ui/window_svc_watcher.h"

namespace k27305 {
namespace {

// This is an absolute path that main sets before any window is saved; every PNG is written here.
QString output_folder;
// Save and the import and read checks count failures here; TakeScreenshots turns any nonzero count
// into exit code 1.
int failures = 0;

// A nested event loop keeps timers, layouts and signals running while it waits, which a sleep
// would not do.
void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the window settle (layout, fonts) and writes it.
void Save(QWidget& window, const char* name) {
  window.show();
  Wait(150);
  const QString path = output_folder + "/" + name + ".png";
  // grab renders the widget into a pixmap. A failed write is counted and the run goes on with the
  // next window.
  if (window.grab().save(path)) {
    std::cout << "wrote " << path.toStdString() << "\n";
  } else {
    std::cerr << "cannot write " << path.toStdString() << "\n";
    ++failures;
  }
}

// Runs `answer` on the next modal window of type T.
template <typename T>
void OnNextModal(std::function<void(T&)> answer) {
  // The timer belongs to qApp, so it outlives the caller and can wait for a modal that opens
  // later. Call this before the action that opens the modal, because exec blocks that action.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    // qobject_cast gives null when there is no modal window or it is of another type, so the timer
    // keeps polling every 20 ms.
    if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // The timer is stopped and deleted before answer runs, so answer runs only once even if it
      // opens more modals.
      timer->stop();
      timer->deleteLater();
      answer(*window);
    }
  });
  timer->start(20);
}

bool WaitForImport(CommonUI& window) {
  QSignalSpy finished(&window, &CommonUI::ImportFinished);
  // The wait lasts up to ten minutes. The first argument of the first emission is taken as the
  // success flag, and a timeout counts as failure.
  return finished.wait(600000) && finished.front().front().toBool();
}

void MainWindowAndImport(CommonUI& window) {
  window.resize(1100, 680);
  window.show();
  Wait(200);
  QMenu* file = window.findChild<QMenu*>("mnuFile");
  // The File menu is found by object name and popped up at the left edge, just below the menu bar.
  file->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
  Save(*file, "main-window-file-menu");
  file->hide();

  // The date picker opens modally from the Import All action, so the answer is registered first;
  // it picks the relative range, saves, then dispatches the "wizard" key.
  OnNextModal<CommonUIDatePicker>([](CommonUIDatePicker& picker) {
    picker.cboRelDateSetting()->setCurrentText("LAST 7 DAYS");
    picker.ChooseRelativeRange("LAST 7 DAYS");
    Save(picker, "date-range-picker");
    picker.DispatchKey("wizard");
  });
  // The spy is attached before the trigger so the first facility's progress signal is not lost.
  QSignalSpy second_facility(window.ImportRun(), &WindowImportRun::FacilityProgress);
  window.findChild<QAction*>("mnuFileImportAll")->trigger();
  // Half-way: the progress of the second facility in the status bar.
  QSignalSpy records(window.ImportRun(), &WindowImportRun::RecordProgress);
  while (second_facility.size() < 2 && window.ImportRunning()) second_facility.wait(1000);
  while (window.ImportRunning() && (records.isEmpty() || records.back()[0].toInt() < 200)) records.wait(1000);
  // Both loops above stop once the import stops, so a short import is still saved rather than
  // waited on for ever.
  Save(window, "main-window-importing");
  // A failed import is counted, but the later windows are still rendered.
  if (!WaitForImport(window)) {
    std::cerr << "the demo import did not succeed\n";
    ++failures;
  }
  // A click on the statistics heading shows it in the status bar.
  const std::vector<std::string>& lines = window.ActivityModel()->Lines();
  // The heading's position in Lines is its row in the model. If the heading is missing, no click
  // is made.
  const auto heading = std::find(lines.begin(), lines.end(), "Session Statistics :");
  if (heading != lines.end()) {
    QListView& list = *window.lstActivityLog();
    const QModelIndex index = window.ActivityModel()->index(static_cast<int>(heading - lines.begin()));
    list.scrollTo(index);
    // Scrolling comes first so the row's visual rectangle lies inside the viewport before the
    // click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
  }
  Save(window, "main-window");
}

void VariablePicker(CommonUI& window) {
  OnNextModal<CommonPickVariable>([](CommonPickVariable& picker) {
    VariablePickerModel& rows = *picker.Rows();
    // Rows 0, 3 and 4 are ticked through the model's check-state role, as a user click would.
    for (const int row : {0, 3, 4}) rows.setData(rows.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    picker.resize(1180, 520);
    Save(picker, "variable-picker");
    picker.txtSearch()->setText("turb");
    // Setting the search text alone does not filter; Filter applies it before the second shot.
    picker.Filter();
    Save(picker, "variable-picker-search");
    picker.DispatchKey("cancel");
  });
  window.findChild<QAction*>("mnuTestSelectedVars")->trigger();
  // The result of this wait is not checked.
  WaitForImport(window);
}

void CsvVariablePicker(CommonUI& window) {
  const QString file = QDir::temp().filePath("k27305-screenshot-variables.csv");
  QFile csv(file);
  csv.open(QIODevice::WriteOnly);
  // The rows use backslash location paths, CRLF line ends, and one fully quoted row with a comma
  // inside a field.
  csv.write(
      "Location,Test,UD1,Decimals,Type\r\n"
      "North Plant\\Intake,pH,,2,P\r\n"
      "\"North Plant\\Filter 1, east\",\"Turbidity\",\"\",\"3\",\"F\"\r\n"
      "North Plant\\Clearwell,Chlorine Residual,FREE,2,P\r\n"
      "South Plant\\Outfall,Phosphorus,,9999,P\r\n"
      "South Plant\\Outfall,Appearance,,0,T\r\n");
  csv.close();
  CommonVarGathererCSV gatherer;
  gatherer.ReadVariableFile(file.toStdString());
  CommonPickVariableCSV picker(&window);
  picker.PreLoadVariables(gatherer);
  // Rows 1 and 2 are ticked after preloading, so the saved window shows a selection.
  picker.Rows()->Tick({1, 2}, true);
  picker.resize(980, 360);
  Save(picker, "variable-picker-csv");
  // The file is removed only after the picker has loaded it and been saved.
  QFile::remove(file);
}

void Dialogs(CommonUI& window) {
  CommonUIDatePickerUTC utc(&window);
  utc.Init(1, -240, 0, "Eastern Standard Time");
  utc.ChooseRelativeRange("YESTERDAY");
  utc.ShowInZone(0);
  Save(utc, "date-range-picker-utc");

  // The credentials are typed in only to be shown; the dialog is never submitted.
  CommonUISuperUserLogin login(&window, 2);
  login.txtUser()->setText("admin");
  login.txtPassword()->setText("not-the-password");
  Save(login, "super-user-sign-in");

  CommonConfigCollector collector(&window);
  QSignalSpy loaded(&collector, &CommonConfigCollector::LoadFinished);
  // On a timeout the window is saved anyway and nothing is counted.
  loaded.wait(60000);
  Save(collector, "collector-configuration");

  CommonHelpAbout about(&window);
  Save(about, "about");
}

// The settings windows, with the Test buttons run against the demo stand-ins.
void SettingsDialogs(CommonUI& window) {
  CommonConfigNTSvc schedule(&window);
  Save(schedule, "schedule-configuration");

  CommonConfigConnection connection(&window);
  QSignalSpy drivers(&connection, &CommonConfigConnection::DriversListed);
  drivers.wait(30000);
  QSignalSpy connected(&connection, &CommonConfigConnection::TestFinished);
  connection.Test();
  // Driver listing and the connection test each get a time limit; neither outcome is checked
  // before the save.
  connected.wait(60000);
  Save(connection, "connection-configuration");

  CustomConfig source(&window);
  QSignalSpy tested(&source, &CustomConfig::TestFinished);
  source.Test();
  tested.wait(60000);
  Save(source, "source-configuration");

  CommonConfigAdvanced advanced(&window);
  const char* const tabs[] = {"advanced-configuration",
                              "advanced-configuration-import",
                              "advanced-configuration-dates",
                              "advanced-configuration-csv",
                              "advanced-configuration-upload",
                              "advanced-configuration-service",
                              "advanced-configuration-monitoring",
                              "advanced-configuration-compatibility"};
  // The names in tabs follow tab order, and each tab is saved under its own name.
  for (int tab = 0; tab < advanced.Tabs()->count(); ++tab) {
    advanced.Tabs()->setCurrentIndex(tab);
    Save(advanced, tabs[tab]);
  }

  ConfigPasswordDialog password(&advanced);
  Save(password, "configuration-password");

  CommonConfigUnits units(&advanced);
  // The temperature slots, with one chosen: the table scrolls once it is laid out.
  units.show();
  Wait(100);
  // The scroll needs the laid-out table, hence the show and Wait before it.
  units.sp()->scrollTo(units.Slots()->index(27, 0));
  units.sp()->selectRow(18);
  Save(units, "unit-conversion");

  CommonConfigAIMapping mapping(&advanced);
  KeyTableModel& entries = *mapping.MapEntries();
  // The first map entry is ticked and two of its columns are filled with sample text, so the
  // window shows one mapping.
  entries.setData(entries.index(0, 0), Qt::Checked, Qt::CheckStateRole);
  entries.setData(entries.index(0, 1), "AI_COLUMN_1", Qt::EditRole);
  entries.setData(entries.index(0, 2), "NORTHWTP.LABCODE", Qt::EditRole);
  Save(mapping, "ai-mapping");
}

// The service as systemd reports a running unit; the machine that renders the windows need not run systemd.
class RunningService final : public ServiceManager {
 public:
  // The service name is ignored, so every query reports the same running unit.
  ServiceStatus QueryStatus(std::string_view) override {
    ServiceStatus status;
    status.state = ServiceState::kRunning;
    status.text = "Running";
    status.unit = "k27305.service";
    status.detail = "active (running)";
    return status;
  }
  ServiceActionResult StartService(std::string_view service) override { return Done(service); }
  ServiceActionResult StopService(std::string_view service) override { return Done(service); }
  ServiceActionResult PauseService(std::string_view service) override { return Done(service); }
  ServiceActionResult ContinueService(std::string_view service) override { return Done(service); }

 private:
  // Every action reports done, with the running status, so the service views never show a change
  // of state.
  ServiceActionResult Done(std::string_view service) {
    ServiceActionResult result;
    result.outcome = ServiceActionOutcome::kDone;
    result.status = QueryStatus(service);
    return result;
  }
};

void ServiceViews(CommonUI& window) {
  // Each view gets its own RunningService through the shared pointer it takes.
  CommonNTControl control(&window, std::make_shared<RunningService>());
  QSignalSpy initialised(&control, &CommonNTControl::Initialised);
  initialised.wait(10000);
  Save(control, "service-control");

  CommonNTActivity activity(&window, std::make_shared<RunningService>());
  // The spy sits on the view's watcher, which emits LogRefreshed once the log is loaded.
  QSignalSpy refreshed(activity.Watcher(), &WindowSvcWatcher::LogRefreshed);
  refreshed.wait(10000);
  activity.resize(1000, 560);
  Save(activity, "service-activity-log");
}

void SourceReadTest(CommonUI& window) {
  CommonTestSource form(&window);
  QSignalSpy finished(&form, &CommonTestSource::ReadFinished);
  form.DispatchKey("read");
  // The first argument of ReadFinished is cast to an Outcome. A timeout or any outcome but kRead
  // prints the status text and is counted, and the form is still saved.
  if (!finished.wait(600000) || static_cast<SourceTestResult::Outcome>(finished.front().front().toInt()) !=
                                    SourceTestResult::Outcome::kRead) {
    std::cerr << "the source read test did not read: " << form.Status()->text().toStdString() << "\n";
    ++failures;
  }
  form.resize(1240, 600);
  Save(form, "source-read-test");
}

void LastRunDates(CommonUI& window) {
  CommonLastRunViewer viewer(&window);
  QSignalSpy loaded(&viewer, &CommonLastRunViewer::LoadFinished);
  loaded.wait(60000);
  viewer.resize(1240, 300);
  Save(viewer, "last-run-dates");
}

void Help(CommonUI& window) {
  // A missing help topic skips this window without counting a failure.
  if (!ShowHelpTopic(&window, "12036")) {
    std::cerr << "no help pages: the help window is not rendered\n";
    return;
  }
  // The help window is looked up as a child of window.
  auto* help = window.findChild<HelpWindow*>();
  help->resize(820, 600);
  Save(*help, "help-window");
  help->close();
}

int TakeScreenshots(const std::string& caption, const QString& help_folder) {
  // The help file is set only when a help folder was given.
  if (!help_folder.isEmpty()) SetHelpFile(help_folder.toStdString());
  // Boxes would wait for a click: they are logged and answered with their default button.
  AppMsgBox().SilentOperation(true);
  CommonUI window;
  window.setWindowTitle(QString::fromStdString(caption));
  // The demo import comes first; the windows after it show its activity and records.
  MainWindowAndImport(window);
  VariablePicker(window);
  CsvVariablePicker(window);
  Dialogs(window);
  SettingsDialogs(window);
  ServiceViews(window);
  SourceReadTest(window);
  LastRunDates(window);
  Help(window);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace k27305

int main(int argc, char** argv) {
  // Without an output folder the tool stops with exit code 2 before creating the application.
  if (argc < 2) {
    std::cerr << "usage: k27305-screenshots OUTPUT_FOLDER [HELP_FOLDER]\n";
    return 2;
  }
  QApplication application(argc, argv);
  // The output path is made absolute and created with its parents before any window is written.
  k27305::output_folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(k27305::output_folder);
  const QString help_folder = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : QString();
  // The program's own entry point gets only argv[0]; the folders are not passed on to it.
  char* program_argv[] = {argv[0], nullptr};
  // Main calls this callback with the window caption; TakeScreenshots then drives every window in
  // order.
  return k27305::Main(1, program_argv, [&](const std::string& caption) {
    return k27305::TakeScreenshots(caption, help_folder);
  });
}
