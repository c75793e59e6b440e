// The main window: its menus and toolbar, what it shows at start, its commands and its activity list.

#include "ui/common_ui.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <string>
#include <thread>
#include <vector>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "support/program_setup.h"
#include "support/qt_test_support.h"
#include "support/scripted_boxes.h"
#include "support/temp_folder.h"
#include "ui/activity_list_model.h"
#include "ui/common_help_about.h"
#include "ui/window_import_run.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Each test builds its own CommonUI on an offscreen application, with the configuration file
// placed in the temporary folder so saving and exiting can be checked on disk.
class CommonUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    DefineProgramConfiguration();
    UseLog(folder_.Path(), 0);
    // CSV input is off by default, so the database menu items start enabled.
    AppFlags().CsvInputMode = false;
    AppConfig().path(folder_.File("Corvane_Tessary_K27305_Interface.xml"));
    // Interface id 7 counts as a designation, so the start-up activity list holds only the loaded
    // line unless a test changes the id.
    AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "7");
    AppConfig().item("OPTIONS\\PASSWORD_PROTECT_CONFIG", "NO");
    // Boxes go to the test's presenter, not silently to the log.
    AppMsgBox().SilentOperation(false);
  }
  void TearDown() override {
    // Resetting ProcessFlags undoes CsvInputMode and any other flag a test set.
    AppFlags() = ProcessFlags{};
    AppLog().closeLog();
    AppLog().Enabled(false);
  }

  // Looks an action up by object name; a missing action records a failure that names it.
  static QAction* Item(const CommonUI& window, const char* name) {
    auto* action = window.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }

  TempFolder folder_{"k27305-ui"};
  ScriptedBoxes boxes_;
};

// One line per menu entry: indentation by depth, caption (or "-" for a separator) and object name.
void DescribeMenu(const QList<QAction*>& actions, int depth, std::vector<std::string>& lines) {
  // Recurses into each submenu one level deeper, so the flat list shows nesting as two spaces per
  // level, and separators appear as "-" with their own object names.
  for (const QAction* action : actions) {
    const std::string caption = action->isSeparator() ? "-" : action->text().toStdString();
    lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + caption + " | " +
                    action->objectName().toStdString());
    if (action->menu() != nullptr) DescribeMenu(action->menu()->actions(), depth + 1, lines);
  }
}

TEST_F(CommonUITest, MenuBarHoldsEveryItemInOrderWithItsAccessKeyAndControlName) {
  CommonUI window;
  std::vector<std::string> lines;
  DescribeMenu(window.menuBar()->actions(), 0, lines);
  // The captions keep their & access-key markers, so this list checks order, nesting, access keys
  // and object names at once.
  const std::vector<std::string> expected = {
      "&File | mnuFile",
      "  Import &All | mnuFileImportAll",
      "  Import For Selected &Variables | mnuFileImportVariables",
      "  &Stop Import | mnuFileStop",
      "  - | mnuSper12e",
      "  E&xit | mnuExit",
      "&Configuration | mnuConfiguration",
      "  &Connection to Corvane Tessary | mnuCorvaneSettings",
      "  Co&llector Configuration | mnuCollector",
      "  &Source Configuration | mnuSourceSettings",
      "  Automated &Import Configuration | mnuNtConfig",
      "  &Advanced Configuration | mnuCorvaneOptions",
      "  - | mnuPlace",
      "  Sa&ve All Configuration | mnuSaveConfig",
      "&Automated Import | mnuNTmain",
      "  &Activity Log View | mnuNTActLog",
      "  &Status And Control | mnuNTstatus",
      "  &Last Run Dates | mnuLastRun",
      "&Test | mnuTest",
      "  &Source Read Test | mnuTestSource",
      "  - | mnuSep1",
      "  Test Connection to Corvane Tessary | mnuTestCorvaneTessaryCnn",
      "  Test Import All | mnuTestImportAll",
      "  Test Import For Selected &Variables | mnuTestSelectedVars",
      "&Utilities | mnuUtilities",
      "  Upload definition file to Corvane Tessary | mnuUploadDef",
      "&Support | mnuSupport",
      "  &Release Notes on the Web | mnuSupReleaseNotes",
      "  Check for &Updates | mnuSupUpdates",
      "&Help | mnuHelp",
      "  &Contents | mnuContent",
      "  Cha&pters | mnuChapters",
      "    Step-by-step Configuration Instructions | mnuStepbyStep",
      "    Introduction | mnuChapIntro",
      "    How To's | mnuHelpHowTo",
      "    Main Menu | mnuHelpMain",
      "    Release Notes | mnuHelpRN",
      "      Interface | mnuHelpRNInterface",
      "      Type | mnuHelpRNType",
      "      Platform | mnuHelpRNPlatform",
      "    Interface Specific Topics | mnuChapInterTopics",
      "  - | mnuHelpsp3",
      "  &About | mnuAbout",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(window.windowTitle().toStdString(), "Corvane Tessary Interface");
}

TEST_F(CommonUITest, StartShowsWhereTheConfigurationCameFromAndWarnsWithoutACollector) {
  struct Case {
    const char* interface_id;
    bool warns;
  };
  // Read once before the loop: the path was set in SetUp and is the same for every window.
  const std::string loaded = "Configuration loaded from " + AppConfig().path();
  // Of these ids only 7 counts as a designation; zero, negative, empty and non-numeric ids each
  // add the warning and then the help pointer after the loaded line.
  for (const Case c :
       {Case{"7", false}, Case{"0", true}, Case{"-3", true}, Case{"", true}, Case{"abc", true}}) {
    AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID", c.interface_id);
    // A fresh window for each id, because the start-up lines are already in place once the
    // constructor returns.
    CommonUI window;
    std::vector<std::string> expected = {loaded};
    if (c.warns) {
      expected.push_back(
          "WARNING : No designation has been made for this collector instance. Use 'Configuration\\Collector "
          "Configuration' to set it.");
      expected.push_back(
          "Go to 'Help\\Chapters\\Step-by-step Configuration Instructions' for configuration help");
    }
    EXPECT_EQ(window.ActivityModel()->Lines(), expected) << "interface id '" << c.interface_id << "'";
  }
}

TEST_F(CommonUITest, CsvInputModeDisablesWhatNeedsTheDatabase) {
  // Items that need the database follow CSV mode: enabled when it is off, disabled when it is on.
  // The always_items, including the toolbar keys wizard and selectvar, stay enabled in both modes.
  const std::vector<const char*> database_items = {"mnuFileImportVariables", "mnuCorvaneSettings",
                                                   "mnuCollector",           "mnuTestCorvaneTessaryCnn",
                                                   "mnuTestSelectedVars",    "mnuUploadDef"};
  const std::vector<const char*> always_items = {"mnuFileImportAll", "mnuTestImportAll", "mnuNtConfig",
                                                 "mnuNTmain",        "mnuSaveConfig",    "wizard",
                                                 "selectvar"};
  for (const bool csv_input : {false, true}) {
    AppFlags().CsvInputMode = csv_input;
    CommonUI window;
    for (const char* name : database_items) EXPECT_EQ(Item(window, name)->isEnabled(), !csv_input) << name;
    for (const char* name : always_items) EXPECT_TRUE(Item(window, name)->isEnabled()) << name;
    // With no import running, both stop entries are disabled.
    EXPECT_FALSE(Item(window, "mnuFileStop")->isEnabled());
    EXPECT_FALSE(Item(window, "stop")->isEnabled());
    // The caption of selectvar also shows which input mode is active.
    EXPECT_EQ(Item(window, "selectvar")->text().toStdString(),
              csv_input ? "Import For Vars CSV" : "Import For Vars");
  }
}

TEST_F(CommonUITest, ToolbarButtonsCarryTheirKeysInOrder) {
  CommonUI window;
  std::vector<std::string> keys;
  // Toolbar actions are identified by object name, the same keys that DispatchToolbarKey takes.
  for (const QAction* action : window.myToolBar()->actions())
    keys.push_back(action->objectName().toStdString());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"wizard", "selectvar", "stop", "setup", "help", "htessary", "exit"}));
}

// The import buttons start the driver on the worker; in CSV input mode its CSV twin. Neither can go far here:
// the database settings are unusable and the variable file is missing.
TEST_F(CommonUITest, ImportButtonsStartTheImportOfTheirModeOnTheWorker) {
  struct Case {
    const char* key;
    bool csv_input;
    const char* first_line;
    const char* box;
  };
  // Database type 9 makes the connection manager fail to start and the named CSV file does not
  // exist, so every import below ends early with a failure box.
  AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "9");
  AppConfig().item("CSV\\CSV_IN_PATH", folder_.Path() + "/");
  AppConfig().item("CSV\\CSV_IN_FILENAME", "missing.csv");
  const Case cases[] = {
      {"wizard", false, nullptr, "Unable to init Corvane Tessary Connection Manager"},
      {"selectvar", false, nullptr, "Unable to init Corvane Tessary Connection Manager"},
      {"wizard", true, "Reading variables to process from csv file.",
       "Failed to read Corvane Tessary for list of variables to import into."},
      {"selectvar", true, "Reading variables to process from csv file.",
       "Failed to read Corvane Tessary for list of variables to import into."},
  };
  for (const Case& c : cases) {
    AppFlags().CsvInputMode = c.csv_input;
    // A local ScriptedBoxes for each case, declared before the window so that it outlives it.
    ScriptedBoxes boxes;
    CommonUI window;
    QSignalSpy finished(&window, &CommonUI::ImportFinished);
    // Dispatch returns with the import already running: the import menu entry and the pressed
    // button are disabled straight away.
    window.DispatchToolbarKey(c.key);
    EXPECT_TRUE(window.ImportRunning()) << c.key;
    EXPECT_FALSE(Item(window, "mnuFileImportAll")->isEnabled()) << c.key;
    EXPECT_FALSE(Item(window, c.key)->isEnabled()) << c.key;
    // ImportFinished carries a success flag as its first argument, which must be false here; once
    // it has arrived, the import menu entry is enabled again.
    ASSERT_TRUE(finished.wait(30000)) << c.key;
    EXPECT_FALSE(finished.front().front().toBool()) << c.key;
    EXPECT_TRUE(boxes.Saw(c.box)) << c.key << " csv " << c.csv_input;
    const std::vector<std::string>& lines = window.ActivityModel()->Lines();
    // Only the CSV rows expect a particular line, the one saying variables are read from the CSV
    // file.
    if (c.first_line) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.first_line), lines.end()) << c.key;
    }
    EXPECT_TRUE(Item(window, "mnuFileImportAll")->isEnabled()) << c.key;
  }
}

TEST_F(CommonUITest, ActivityListKeepsTheLastLineSelectedAndClearsWhenFull) {
  struct Case {
    const char* name;
    int lines_before;
    int count_after;
  };
  // Each row gives lines put in beforehand and the count after one more line. A list that reaches
  // 20001 through the new line is cleared with it (20000 -> 0); one already over the limit is
  // cleared first and then keeps the new line (32001 -> 1); below the limit the line is simply
  // appended.
  const Case cases[] = {
      {"empty list", 0, 1},
      {"one below the limit after adding", 19999, 20000},
      {"over the limit after adding", 20000, 0},
      {"over the limit before adding", 32001, 1},
  };
  for (const Case& c : cases) {
    CommonUI window;
    ActivityListModel& model = *window.ActivityModel();
    // Clear removes the window's start-up lines, and AppendWithoutRules fills the list without the
    // clearing rules, so only AddActivityLine applies them.
    model.Clear();
    for (int i = 0; i < c.lines_before; ++i) model.AppendWithoutRules(std::to_string(i));
    window.AddActivityLine("Starting Collector");
    EXPECT_EQ(model.rowCount(), c.count_after) << c.name;
    // When anything is left, the selection is on the last row, which holds the added line.
    if (c.count_after > 0) {
      EXPECT_EQ(window.lstActivityLog()->currentIndex().row(), c.count_after - 1) << c.name;
      EXPECT_EQ(window.lstActivityLog()->currentIndex().data().toString().toStdString(), "Starting Collector")
          << c.name;
    }
  }
}

// An import reports from its worker thread: 30,000 lines arrive in order and under the same clearing rules.
TEST_F(CommonUITest, LinesFromAnotherThreadArriveInOrderUnderTheClearingRules) {
  CommonUI window;
  window.ActivityModel()->Clear();
  std::thread worker([] {
    for (int i = 1; i <= 30000; ++i) LogActivity("line " + std::to_string(i), 0);
  });
  worker.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ActivityModel()->rowCount() == 9999; }, 10000));
  // Handles events still queued once the count is reached, so a late extra line would show up in
  // the checks below.
  QCoreApplication::processEvents();
  const std::vector<std::string>& lines = window.ActivityModel()->Lines();
  ASSERT_EQ(lines.size(), 9999u);
  EXPECT_EQ(lines.front(), "line 20002");
  EXPECT_EQ(lines.back(), "line 30000");
  // The selection follows the newest line, row 9998.
  EXPECT_EQ(window.lstActivityLog()->currentIndex().row(), 9998);
}

TEST_F(CommonUITest, AClickedLineShowsInTheFirstPanelOfTheStatusBar) {
  CommonUI window;
  // The window is shown and exposed so that the list has real geometry for visualRect and the
  // click.
  window.show();
  window.AddActivityLine("first line");
  window.AddActivityLine("second line");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QListView& list = *window.lstActivityLog();
  // The click lands in the middle of the last row.
  const QRect second = list.visualRect(window.ActivityModel()->index(window.ActivityModel()->rowCount() - 1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(window.StatusPanel()->text().toStdString(), "second line");
}

TEST_F(CommonUITest, SaveAllSavesTheConfigurationAndSaysSo) {
  CommonUI window;
  // The first save goes to the path set in SetUp and must report success and leave a non-empty
  // file.
  Item(window, "mnuSaveConfig")->trigger();
  EXPECT_TRUE(boxes_.Saw("Saved successfully"));
  EXPECT_FALSE(ReadWholeFile(AppConfig().path()).empty());

  // A path inside folders that do not exist makes the next save fail with its own box.
  AppConfig().path(folder_.File("no/such/folder/config.xml"));
  AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "8");
  Item(window, "mnuSaveConfig")->trigger();
  EXPECT_TRUE(boxes_.Saw("Unable to save configuration"));
}

TEST_F(CommonUITest, AFailedConnectionTestShowsTheErrorUnderErrorColon) {
  struct Case {
    const char* db_type;
    const char* provider;
    const char* prompt_start;
  };
  // Type 9 fails before any connection is tried; type 2 with an unknown driver gets as far as
  // connecting, and the driver's error text must follow "Error :", which makes the prompt longer
  // than its start.
  const Case cases[] = {
      {"9", "PostgreSQL Unicode", "Unable to init Corvane Tessary Connection Manager"},
      {"2", "No Such ODBC Driver", "Failed to connect to Corvane Tessary\r\nError :"},
  };
  for (const Case& c : cases) {
    ScriptedBoxes boxes;
    AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", c.db_type);
    AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", c.provider);
    AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", "127.0.0.1");
    CommonUI window;
    // The test runs in the background: its menu item is disabled until ConnectionTestFinished
    // arrives with false, and exactly one box is shown.
    QSignalSpy finished(&window, &CommonUI::ConnectionTestFinished);
    Item(window, "mnuTestCorvaneTessaryCnn")->trigger();
    EXPECT_FALSE(Item(window, "mnuTestCorvaneTessaryCnn")->isEnabled());
    ASSERT_TRUE(finished.wait(30000)) << c.provider;
    EXPECT_FALSE(finished.front().front().toBool());
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.provider;
    const std::string prompt = boxes.Boxes().front().prompt;
    // rfind at position 0 only checks whether the prompt starts with the expected text.
    EXPECT_EQ(prompt.rfind(c.prompt_start, 0), 0u) << prompt;
    if (std::string(c.db_type) == "2") {
      EXPECT_GT(prompt.size(), std::string(c.prompt_start).size()) << prompt;
    }
    EXPECT_TRUE(Item(window, "mnuTestCorvaneTessaryCnn")->isEnabled());
  }
}

TEST_F(CommonUITest, SupportItemsAskFirstAndRefuseAnAddressThatIsNotAWebPage) {
  CommonUI window;
  // The queued Cancel answers the confirmation box that the release-notes item shows; that box
  // must name the release-notes page and carry the title Release Notes.
  boxes_.Queue(kIdCancel);
  Item(window, "mnuSupReleaseNotes")->trigger();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].prompt.find("https://support.corvane.com/k27305/release-notes"),
            std::string::npos);
  EXPECT_EQ(boxes_.Boxes()[0].title, "Release Notes");

  // An updates setting whose scheme is neither http nor https is refused with a second box that
  // quotes the setting's key and its value.
  AppConfig().item("OPTIONS\\SUPPORT\\UPDATES_URL", "file:///etc/passwd");
  Item(window, "mnuSupUpdates")->trigger();
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].prompt,
            "The setting OPTIONS\\SUPPORT\\UPDATES_URL does not hold a web address (http or https): "
            "'file:///etc/passwd'");
}

TEST_F(CommonUITest, AboutBoxNamesVersionBuildAndTheLibrariesWithTheirLicences) {
  CommonUI window;
  // The handler runs when CommonHelpAbout opens modally. The identity label must hold the version,
  // build and type texts checked. The library table must list these five names in this order, each
  // with non-empty second and third columns. accept() closes the dialog so the dispatch can
  // return.
  auto answer = ModalAnswer::For<CommonHelpAbout>([](CommonHelpAbout& about) {
    const std::string identity = about.findChild<QLabel*>("identity")->text().toStdString();
    EXPECT_NE(identity.find("8.0.2"), std::string::npos) << identity;
    EXPECT_NE(identity.find("I20230117"), std::string::npos) << identity;
    EXPECT_NE(identity.find("65 (Type)"), std::string::npos) << identity;
    std::vector<std::string> names;
    for (int row = 0; row < about.Libraries()->rowCount(); ++row) {
      names.push_back(about.Libraries()->item(row, 0)->text().toStdString());
      EXPECT_FALSE(about.Libraries()->item(row, 1)->text().isEmpty()) << names.back();
      EXPECT_FALSE(about.Libraries()->item(row, 2)->text().isEmpty()) << names.back();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Qt", "libcurl", "OpenSSL", "pugixml", "unixODBC"}));
    about.accept();
  });
  window.DispatchToolbarKey("htessary");
  // Answered shows that the handler ran, that is, that the htessary key opened the about box.
  EXPECT_TRUE(answer->Answered());
}

TEST_F(CommonUITest, ExitClosesTheWindowWithoutSaving) {
  CommonUI window;
  window.show();
  // A setting is changed just before exit, yet the configuration file must still be empty
  // afterwards, so exiting writes nothing.
  AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "9");
  window.DispatchToolbarKey("exit");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(ReadWholeFile(AppConfig().path()).empty());
}

}  // namespace
}  // namespace k27305::testing
