// Imports started from the main window run on a worker thread: the window keeps answering, asks its
// questions with its dialogs, shows the progress and can stop the run.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTimer>

#include "support/scoped_zone.h"
#include "ui/common_pick_variable.h"
#include "ui/common_ui_date_picker_utc.h"
#include "ui/common_ui_super_user_login.h"
#include "ui/variable_picker_model.h"
#include "ui/window_import_run.h"
#include "window_fixture.h"

namespace k27305::testing {
namespace {

using WindowImport = WindowTest;

TEST_P(WindowImport, ImportAllFromTheMenuFinishesWithTheStatisticsWhileTheEventLoopKeepsTurning) {
  CommonUI window;
  window.show();
  QSignalSpy finished(&window, &CommonUI::ImportFinished);
  QSignalSpy facilities(window.ImportRun(), &WindowImportRun::FacilityProgress);
  QSignalSpy records(window.ImportRun(), &WindowImportRun::RecordProgress);
  // A timer counts every 5 ms, and the rows added to the activity list while ImportRunning is true
  // are counted too. Together they show that the GUI thread keeps processing events while the
  // worker imports.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(5);
  int lines_during_run = 0;
  QObject::connect(window.ActivityModel(), &ActivityListModel::rowsInserted, [&] {
    if (window.ImportRunning()) ++lines_during_run;
  });
  // The returned answer object has to stay alive until the date picker opens, so it is held in a
  // local for the whole test.
  const auto dates = AnswerDatesWithTheTenantsDays();

  Trigger(window, "mnuFileImportAll");
  // Right after the trigger the run is already going: Import All and the collector item are
  // disabled, and Stop is enabled.
  EXPECT_TRUE(window.ImportRunning());
  EXPECT_FALSE(window.findChild<QAction*>("mnuFileImportAll")->isEnabled());
  EXPECT_FALSE(window.findChild<QAction*>("mnuCollector")->isEnabled());
  EXPECT_TRUE(window.findChild<QAction*>("mnuFileStop")->isEnabled());
  // wait spins the event loop for up to 180 seconds until ImportFinished is emitted.
  ASSERT_TRUE(finished.wait(180000));

  EXPECT_TRUE(dates->Answered());
  // The first argument of the first emission is the success flag of the run.
  EXPECT_TRUE(finished.front().front().toBool());
  EXPECT_TRUE(HasLine(window, "Import started."));
  EXPECT_TRUE(HasLine(window, "Session Statistics :"));
  EXPECT_TRUE(HasLine(window, "Import was successful."));
  EXPECT_TRUE(HasLineStarting(window, "Wrote Data "));
  // The window went on with its own work while the worker imported, and saw the lines as they came.
  EXPECT_GT(ticks, 20);
  EXPECT_GT(lines_during_run, 5);
  // Exactly two facility reports arrive. The second one carries 2 and 2 as its first two arguments
  // and FAC2 as its third.
  ASSERT_EQ(facilities.size(), 2);
  EXPECT_EQ(facilities[1][0].toInt(), 2);
  EXPECT_EQ(facilities[1][1].toInt(), 2);
  EXPECT_EQ(facilities[1][2].toString().toStdString(), "FAC2");
  ASSERT_FALSE(records.isEmpty());
  // The two numbers of the last record report are equal.
  EXPECT_EQ(records.back()[0].toInt(), records.back()[1].toInt());
  EXPECT_TRUE(window.findChild<QAction*>("mnuFileImportAll")->isEnabled());
  EXPECT_FALSE(window.findChild<QAction*>("mnuFileStop")->isEnabled());
  // gtest evaluates the streamed message only when the expectation fails, so front() is never
  // called on an empty list.
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes().front().prompt;
}

TEST_P(WindowImport, ImportForSelectedVariablesShowsThePickerWithTheCatalogueDetails) {
  CommonUI window;
  QSignalSpy finished(&window, &CommonUI::ImportFinished);
  const auto pick = ModalAnswer::For<CommonPickVariable>([](CommonPickVariable& picker) {
    VariablePickerModel& rows = *picker.Rows();
    // The picker lists 24 rows before any of them is checked.
    EXPECT_EQ(rows.rowCount(), 24);
    for (int row = 0; row < rows.rowCount(); ++row) {
      // Only variables 1 and 4 of FAC1 are checked. The log later reports 2 variables in 1
      // facility, and FAC2 is never processed.
      const bool wanted = rows.Cell(row, VariablePickerModel::kFacilityIdColumn) == "FAC1" &&
                          (rows.Cell(row, VariablePickerModel::kVariableIdColumn) == "1" ||
                           rows.Cell(row, VariablePickerModel::kVariableIdColumn) == "4");
      if (wanted) rows.setData(rows.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    EXPECT_EQ(rows.Cell(0, VariablePickerModel::kFacilityColumn), "Test Facility 1");
    // Columns 4, 5 and 11 are read by number because the model shown here has no named constants
    // for them.
    EXPECT_EQ(rows.Cell(0, 4), "Daily value");
    EXPECT_EQ(rows.Cell(0, 5), rows.Cell(0, 11));  // the location path is the source location here
    picker.DispatchKey("wizard");
  });
  const auto dates = AnswerDatesWithTheTenantsDays();

  Trigger(window, "mnuTestSelectedVars");
  ASSERT_TRUE(finished.wait(180000));
  EXPECT_TRUE(pick->Answered());
  EXPECT_TRUE(finished.front().front().toBool());
  EXPECT_TRUE(HasLine(window, "User selected 2 variable(s) in 1 facility(s) that are linked to Collector " +
                                  std::to_string(Db().InterfaceId())));
  EXPECT_TRUE(HasLine(window, "Processing facility 'Test Facility 1' (FAC1)"));
  EXPECT_FALSE(HasLine(window, "Processing facility 'Test Facility 2' (FAC2)"));
  EXPECT_TRUE(HasLine(window, "Import was successful."));
}

TEST_P(WindowImport, SuperUserWindowMasksThePasswordAndTheUtcWindowNamesTheCollectorsZone) {
  // Both items are changed after SetUp and before the window is built. With these values Import
  // All first asks for a sign-in and then shows the UTC date window.
  AppConfig().item("OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "YES");
  AppConfig().item("CORVANETESSARY\\G2_INDIRECT_TYPE", "TRUE");
  CommonUI window;
  QSignalSpy finished(&window, &CommonUI::ImportFinished);
  const auto sign_in = ModalAnswer::For<CommonUISuperUserLogin>([](CommonUISuperUserLogin& login) {
    EXPECT_EQ(login.txtPassword()->echoMode(), QLineEdit::Password);
    login.txtUser()->setText("admin");
    login.txtPassword()->setText("admin-pass");
    login.DispatchKey("wizard");
  });
  std::string collector_zone;
  const auto dates = ModalAnswer::For<CommonUIDatePickerUTC>([&](CommonUIDatePickerUTC& picker) {
    // Item 1 of the zone list is read before the window is cancelled, so the test can check the
    // collector's zone text afterwards.
    collector_zone = picker.cboTimeZone()->itemText(1).toStdString();
    // Cancelling the dates ends the run before it starts. The log says the import was cancelled
    // and never says "Import started.".
    picker.DispatchKey("cancel");
  });

  Trigger(window, "mnuFileImportAll");
  ASSERT_TRUE(finished.wait(180000));
  EXPECT_TRUE(sign_in->Answered());
  EXPECT_TRUE(dates->Answered());
  // The user name is logged in upper case: "admin" as typed becomes 'ADMIN'.
  EXPECT_TRUE(HasLine(window, "Corvane Tessary user 'ADMIN' credentials were provided."));
  EXPECT_EQ(collector_zone, "Collector [Coordinated Universal Time]");
  EXPECT_TRUE(HasLine(window, "Import cancelled by user."));
  EXPECT_FALSE(HasLine(window, "Import started."));
}

TEST_P(WindowImport, ASuccessfulConnectionTestSaysSoInTheListAndShowsNoBox) {
  CommonUI window;
  QSignalSpy tested(&window, &CommonUI::ConnectionTestFinished);
  Trigger(window, "mnuTestCorvaneTessaryCnn");
  ASSERT_TRUE(tested.wait(60000));
  EXPECT_TRUE(tested.front().front().toBool());
  EXPECT_TRUE(HasLine(window, "Connection to Corvane Tessary was established."));
  // A successful connection test writes only to the activity list and shows no box, so the
  // recorded box list stays empty.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Every WindowImport test runs once for each database layout. LayoutName gives each instance a
// readable name.
INSTANTIATE_TEST_SUITE_P(BothLayouts, WindowImport, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

// A tenant with enough readings that a run is still writing when the test stops it.
class WindowStop : public WindowTest {
 protected:
  NimbraSim& Cloud() const override {
    // With 96 readings per day the run has enough values to still be writing when the test stops
    // it or closes the window.
    static NimbraSim sim(TestTenant({"--readings-per-day", "96"}));
    return sim;
  }

  // Starts Import All and waits for its first written value.
  void StartAndWaitForTheFirstWrite(CommonUI& window) {
    // The answer is held in a member rather than a local so it outlives this helper until the
    // picker opens.
    dates_ = AnswerDatesWithTheTenantsDays();
    Trigger(window, "mnuFileImportAll");
    // qWaitFor spins the event loop until the first "Wrote Data " line appears. If the wait times
    // out, the ASSERT returns only from this helper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasLineStarting(window, "Wrote Data "); }, 180000));
  }

  // Reads the run rows stored for this interface. An empty string means no last-run row was
  // written.
  std::string LastRunRows() const {
    return Db().Query("QENROOT", "select filename from g2_server_run where interface_id = " +
                                     std::to_string(Db().InterfaceId()));
  }

  std::unique_ptr<ModalAnswer> dates_;
};

TEST_P(WindowStop, StopEndsTheRunAfterTheCurrentWriteAndStoresNoLastRunDate) {
  CommonUI window;
  QSignalSpy finished(&window, &CommonUI::ImportFinished);
  StartAndWaitForTheFirstWrite(window);
  Trigger(window, "mnuFileStop");
  // Stop is disabled at once, before ImportFinished arrives.
  EXPECT_FALSE(window.findChild<QAction*>("mnuFileStop")->isEnabled());
  ASSERT_TRUE(finished.wait(180000));
  // A stopped run reports failure, and FAC2 is never reached because the stop came during FAC1.
  EXPECT_FALSE(finished.front().front().toBool());
  EXPECT_TRUE(HasLine(window, "Stop requested by user; the import ends after its current write."));
  EXPECT_TRUE(HasLine(window, "Import stopped on request; the facility's last-run date is not stored."));
  EXPECT_TRUE(HasLine(window, "Import terminated with error(s)."));
  EXPECT_FALSE(HasLine(window, "Processing facility 'Test Facility 2' (FAC2)"));
  // Stopping leaves no last-run row, so a later run covers the same days again.
  EXPECT_EQ(LastRunRows(), "");
  EXPECT_TRUE(window.findChild<QAction*>("mnuFileImportAll")->isEnabled());
}

TEST_P(WindowStop, ClosingDuringARunAsksThenStopsAndClosesOnceTheWorkerHasEnded) {
  CommonUI window;
  window.show();
  QSignalSpy finished(&window, &CommonUI::ImportFinished);
  StartAndWaitForTheFirstWrite(window);
  // The first close is answered No. The window stays visible, the run goes on, and exactly one box
  // titled "Import Running" was shown.
  boxes_.Queue(kIdNo);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.ImportRunning());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].title, "Import Running");

  // After answering Yes, close still returns with the window visible. The window hides only once
  // the worker has ended, and by then ImportFinished has fired once.
  boxes_.Queue(kIdYes);
  window.close();
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 180000));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_FALSE(window.ImportRunning());
  EXPECT_TRUE(HasLine(window, "Import stopped on request; the facility's last-run date is not stored."));
  EXPECT_EQ(LastRunRows(), "");
}

// The stop tests are instantiated for one layout only.
INSTANTIATE_TEST_SUITE_P(SqlServer, WindowStop, ::testing::Values(DbLayout::SqlServer), LayoutName);

}  // namespace
}  // namespace k27305::testing
