#pragma once

#include <QMainWindow>
#include <QString>
#include <string_view>

#include "log/activity_sink.h"
#include "util/clock.h"
#include "util/stop_request.h"

class QAction;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QToolBar;

namespace k27305 {

class ActivityForwarder;
class ActivityListModel;
class WindowDefinitionUpload;
class WindowImportRun;

// The main window of an interactive run: the activity list of what the program does, the menus and toolbar
// from which the interface is configured, tested and run, and a status bar with the progress of an import.
// Every menu item's object name is its control name ("mnuFileImportAll"); every toolbar button's is its key
// ("wizard"). Imports run on a worker thread; the window keeps answering meanwhile.
class CommonUI : public QMainWindow, public ActivitySink {
  Q_OBJECT

 public:
  // Builds the window and runs its load steps; it becomes the activity sink of the program.
  explicit CommonUI(QWidget* parent = nullptr, const Clock& clock = DefaultClock(),
                    StopRequest& stop = AppStop());
  // Stops a running import and waits for it.
  ~CommonUI() override;

  // Adds an activity line (from any thread).
  void AddActivityLine(std::string_view line) override;

  QListView* lstActivityLog() const { return lst_activity_log_; }
  ActivityListModel* ActivityModel() const { return model_; }
  QToolBar* myToolBar() const { return my_tool_bar_; }
  // The first panel of the status bar: the activity line clicked last.
  QLabel* StatusPanel() const { return status_panel_; }
  QLabel* ProgressText() const { return progress_text_; }
  QProgressBar* ProgressBar() const { return progress_bar_; }
  WindowImportRun* ImportRun() const { return run_; }
  bool ImportRunning() const;

  // Runs the toolbar button of a key as if it was clicked.
  void DispatchToolbarKey(const QString& key);

  void ImportAll(bool test_mode);
  void ImportSelected(bool test_mode);
  void RequestStop();
  void SaveAllConfiguration();
  // Opens a connection to Corvane Tessary off the window thread and reports a failure in a message box.
  void TestConnection();
  void ShowAbout();
  void OpenCollectorConfiguration();

 signals:
  void ImportFinished(bool succeeded);
  void ConnectionTestFinished(bool connected);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void Load();
  QAction* AddItem(QMenu* menu, const QString& caption, const char* name, void (CommonUI::*slot)());
  QAction* AddHelpItem(QMenu* menu, const QString& caption, const char* name, std::string_view topic);
  void AddSeparator(QMenu* menu, const char* name);
  void UpdateCommandStates();
  void Enable(const char* name, bool enabled);
  void ShowLastLine();
  void RunStarted();
  void RunFinished(bool succeeded);
  void OpenSupportPage(std::string_view url_key, const QString& title, const QString& notice);

  void ImportAllReal() { ImportAll(false); }
  void ImportSelectedReal() { ImportSelected(false); }
  void ImportAllTest() { ImportAll(true); }
  void ImportSelectedTest() { ImportSelected(true); }
  void Exit() { close(); }
  void OpenConnectionSettings();
  void OpenSourceSettings();
  void OpenScheduleSettings();
  void OpenAdvancedSettings();
  void OpenActivityLogView();
  void OpenServiceControl();
  void OpenLastRunDates();
  void OpenSourceReadTest();
  void UploadDefinition();
  void OpenReleaseNotes();
  void OpenUpdates();

  ActivityListModel* model_;
  ActivityForwarder* forwarder_;
  QListView* lst_activity_log_;
  QToolBar* my_tool_bar_ = nullptr;
  QLabel* status_panel_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  WindowImportRun* run_;
  WindowDefinitionUpload* upload_;
  bool connection_test_running_ = false;
  bool close_after_run_ = false;
};

}  // namespace k27305
