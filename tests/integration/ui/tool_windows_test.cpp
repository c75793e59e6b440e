// The source read test, the last-run viewer and the definition upload of the main window, against the
// stand-in database and nimbra-sim.

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <set>
#include <sstream>

#include "source/common_type_lims_match_rec.h"
#include "support/definition_packages.h"
#include "support/systemctl_stub.h"
#include "ui/common_last_run_viewer.h"
#include "ui/common_nt_activity.h"
#include "ui/common_nt_control.h"
#include "ui/common_pick_variable.h"
#include "ui/common_test_source.h"
#include "ui/last_run_table_model.h"
#include "ui/source_record_model.h"
#include "ui/variable_picker_model.h"
#include "ui/window_definition_upload.h"
#include "util/text.h"
#include "window_fixture.h"

namespace k27305::testing {
namespace {

// Opens the main window's source read test, last-run viewer and definition upload against the test
// database and the simulated platform, checking what each window shows and what it leaves behind
// in the database. Fingerprint and SourceKeys query the database directly: the first proves a read
// writes nothing, the second gives the source keys of the linked variables, which KeyOf reproduces
// from read records. Every window works in the background, so each test attaches a spy to the
// window's finished signal and waits with generous limits; kReadWaitMs, three minutes, is the
// longest, for a full source read.
constexpr int kReadWaitMs = 180000;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  // Empty text gives no parts and a trailing separator adds no empty part, while two separators in
  // a row do: "a||b" gives "a", "" and "b".
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// The row count and content of every table of the root schema and of each facility.
std::string Fingerprint(const TessaryDb& db) {
  // The root schema plus every facility the database reports.
  std::vector<std::string> targets = {"QENROOT"};
  targets.insert(targets.end(), db.Facilities().begin(), db.Facilities().end());
  std::string print;
  for (const std::string& target : targets) {
    const std::string tables =
        db.Query(target,
                 "select table_name from information_schema.tables where table_schema = "
                 "current_schema() and table_type = 'BASE TABLE' order by table_name");
    // For each base table: its row count and a hash of all its rows, each turned to text and
    // ordered, so any inserted, deleted or changed row alters the line. An empty table hashes the
    // empty string.
    for (const std::string& table : Split(tables, '\n')) {
      print += target + "." + table + "=" +
               db.Query(target,
                        "select count(*), md5(coalesce(string_agg(t::text, ',' order by t::text), '')) "
                        "from " +
                            table + " t") +
               "\n";
    }
  }
  return print;
}

// The source location and test of each variable of `facility` (upper-cased), or of only `varid`.
std::set<std::string> SourceKeys(const TessaryDb& db, const std::string& facility,
                                 const std::string& varid = "") {
  std::set<std::string> keys;
  const std::string rows = db.Query(
      facility, "select lims_loc, lims_test from vardesc" + (varid.empty() ? "" : " where varid = " + varid));
  for (const std::string& row : Split(rows, '\n')) {
    const std::vector<std::string> cells = Split(row, '|');
    // Only rows with both cells and a non-empty location are kept, so variables without a source
    // location count as unlinked; the set merges duplicate keys.
    if (cells.size() == 2 && !cells[0].empty())
      keys.insert(TrimmedUpper(cells[0]) + "|" + TrimmedUpper(cells[1]));
  }
  return keys;
}

std::string KeyOf(const CommonTypeLimsMatchRec& record) {
  // The same trimmed, upper-cased form that SourceKeys builds from the database, so the two can be
  // compared directly.
  return TrimmedUpper(record.LimsLocation) + "|" + TrimmedUpper(record.LimsTest);
}

class ToolWindows : public WindowTest {
 protected:
  // Sets the tenant's days as the period and reads.
  static void Read(CommonTestSource& form) {
    form.dtStart()->setDateTime(ToWallClock(DateTime::FromParts(2024, 3, 9)));
    form.dtEnd()->setDateTime(ToWallClock(DateTime::FromParts(2024, 3, 12)));
    // The read starts from the key dispatch; WaitForRead then awaits its end.
    form.DispatchKey("read");
  }

  static SourceTestResult::Outcome WaitForRead(CommonTestSource& form) {
    // The spy is attached after "read" was dispatched, which relies on ReadFinished coming later
    // from the background read.
    QSignalSpy finished(&form, &CommonTestSource::ReadFinished);
    EXPECT_TRUE(finished.wait(kReadWaitMs));
    // A missing signal counts as a failed read.
    return finished.isEmpty() ? SourceTestResult::Outcome::kFailed
                              : static_cast<SourceTestResult::Outcome>(finished.front().front().toInt());
  }
};

TEST_P(ToolWindows, TheSourceReadTestShowsTheRecordsOfEveryLinkedVariableAndWritesNothing) {
  const std::string before = Fingerprint(Db());
  // The data table must appear in the fingerprint; otherwise comparing before and after the read
  // would prove nothing.
  ASSERT_NE(before.find(".datatbl="), std::string::npos) << before;
  CommonUI window;
  CommonTestSource form(&window);
  EXPECT_TRUE(form.optAll()->isChecked());
  Read(form);
  EXPECT_TRUE(form.Reading());
  EXPECT_FALSE(form.findChild<QPushButton*>("read")->isEnabled());
  EXPECT_TRUE(form.findChild<QPushButton*>("stop")->isEnabled());
  ASSERT_EQ(WaitForRead(form), SourceTestResult::Outcome::kRead) << form.Status()->text().toStdString();

  const std::vector<CommonTypeLimsMatchRec>& records = form.Records()->Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(form.lvRecords()->model()->rowCount(), static_cast<int>(records.size()));
  // Linked keys of both facilities, merged into one set.
  std::set<std::string> linked = SourceKeys(Db(), "FAC1");
  linked.merge(SourceKeys(Db(), "FAC2"));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(linked.count(KeyOf(records[i])), 1u) << KeyOf(records[i]);
    seen.insert(KeyOf(records[i]));
    if (i > 0) {
      // Records must come in collected order, never later before earlier; only operator< is
      // needed.
      EXPECT_FALSE(records[i].LimsCollectedDate < records[i - 1].LimsCollectedDate);
    }
  }
  // More than one key seen shows that several variables were read, not just one.
  EXPECT_GT(seen.size(), 1u);
  EXPECT_EQ(
      form.Status()->text().toStdString().rfind(std::to_string(records.size()) + " record(s) read for ", 0),
      0u)
      << form.Status()->text().toStdString();
  // The table shows the record's texts; the value column sorts by number.
  const QAbstractItemModel& shown = *form.lvRecords()->model();
  EXPECT_EQ(shown.headerData(SourceRecordModel::kCollected, Qt::Horizontal).toString().toStdString(),
            "Collected");
  // After sorting by value, consecutive rows are compared by their sort role; pairs where either
  // value is not a number are skipped.
  form.lvRecords()->sortByColumn(SourceRecordModel::kValue, Qt::AscendingOrder);
  for (int row = 1; row < shown.rowCount(); ++row) {
    const QVariant previous =
        shown.index(row - 1, SourceRecordModel::kValue).data(SourceRecordModel::kSortRole);
    const QVariant next = shown.index(row, SourceRecordModel::kValue).data(SourceRecordModel::kSortRole);
    if (previous.typeId() == QMetaType::Double && next.typeId() == QMetaType::Double) {
      EXPECT_LE(previous.toDouble(), next.toDouble());
    }
  }

  EXPECT_TRUE(HasLine(window, "Login Successful"));
  // The database is unchanged down to every row.
  EXPECT_EQ(Fingerprint(Db()), before);
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes().front().prompt;
}

TEST_P(ToolWindows, TheSourceReadTestReadsOnlyTheChosenVariables) {
  CommonTestSource form;
  EXPECT_FALSE(form.optChosen()->isChecked());
  // Registers the answer before the picker opens: it ticks variable 1 of FAC2 only and dispatches
  // "wizard".
  const auto pick = ModalAnswer::For<CommonPickVariable>([](CommonPickVariable& picker) {
    EXPECT_EQ(picker.windowTitle().toStdString(), "Select Variables to Read");
    VariablePickerModel& rows = *picker.Rows();
    for (int row = 0; row < rows.rowCount(); ++row) {
      if (rows.Cell(row, VariablePickerModel::kFacilityIdColumn) == "FAC2" &&
          rows.Cell(row, VariablePickerModel::kVariableIdColumn) == "1") {
        rows.setData(rows.index(row, 0), Qt::Checked, Qt::CheckStateRole);
      }
    }
    picker.DispatchKey("wizard");
  });
  // Attached before "choose", so the VariablesLoaded emitted after the picker closes is caught.
  QSignalSpy loaded(&form, &CommonTestSource::VariablesLoaded);
  form.DispatchKey("choose");
  ASSERT_TRUE(loaded.wait(60000));
  EXPECT_TRUE(loaded.front().front().toBool());
  ASSERT_TRUE(pick->Answered());
  ASSERT_TRUE(form.ChosenVariables().has_value());
  EXPECT_TRUE(form.optChosen()->isChecked());
  EXPECT_EQ(form.findChild<QLabel*>("lblChosen")->text().toStdString(), "1 variable(s) in 1 facility(s)");

  Read(form);
  ASSERT_EQ(WaitForRead(form), SourceTestResult::Outcome::kRead) << form.Status()->text().toStdString();
  // The chosen variable has exactly one key, and every record read must carry it.
  const std::set<std::string> chosen = SourceKeys(Db(), "FAC2", "1");
  ASSERT_EQ(chosen.size(), 1u);
  ASSERT_FALSE(form.Records()->Records().empty());
  for (const CommonTypeLimsMatchRec& record : form.Records()->Records()) {
    EXPECT_EQ(KeyOf(record), *chosen.begin());
  }
}

TEST_P(ToolWindows, ThePeriodOfASourceReadMustNotEndBeforeItStarts) {
  CommonTestSource form;
  form.dtStart()->setDateTime(ToWallClock(DateTime::FromParts(2024, 3, 12)));
  form.dtEnd()->setDateTime(ToWallClock(DateTime::FromParts(2024, 3, 9)));
  form.DispatchKey("read");
  // No read starts, and the status says why at once.
  EXPECT_FALSE(form.Reading());
  EXPECT_EQ(form.Status()->text().toStdString(), "To lies before From: choose an end at or after the start.");
}

// A tenant whose measurements never come: the read waits on them until it is stopped.
class StoppedSourceRead : public ToolWindows {
 protected:
  // The simulator holds measurement answers back for 300000 ms, so a read can only end by being
  // stopped. Being static, it is built once and shared.
  NimbraSim& Cloud() const override {
    static NimbraSim sim(TestTenant({"--slow-ms", "/api/v4/StandardMeasurements=300000"}));
    return sim;
  }
};

TEST_P(StoppedSourceRead, StopEndsTheReadWhileAMeasurementRequestIsUnderWay) {
  CommonTestSource form;
  Read(form);
  // Waits until the read is fetching measurements, then 300 ms more so the request is under way
  // when it is stopped.
  QTRY_VERIFY_WITH_TIMEOUT(form.Status()->text().startsWith("Reading measurements"), 60000);
  QTest::qWait(300);
  form.DispatchKey("stop");
  // The stop button is disabled at once, so stop cannot be asked twice.
  EXPECT_FALSE(form.findChild<QPushButton*>("stop")->isEnabled());
  EXPECT_EQ(form.Status()->text().toStdString(), "Stopping the read ...");
  // Attached after the stop, which relies on ReadFinished arriving later.
  QSignalSpy finished(&form, &CommonTestSource::ReadFinished);
  ASSERT_TRUE(finished.wait(60000)) << "the read must end long before the measurements would come";
  EXPECT_EQ(static_cast<SourceTestResult::Outcome>(finished.front().front().toInt()),
            SourceTestResult::Outcome::kStopped);
  EXPECT_EQ(form.Status()->text().toStdString(), "The read was stopped. Nothing was written.");
  EXPECT_EQ(form.Records()->rowCount(), 0);
  // No box may contain this text: a stopped request is not reported as a transfer error.
  EXPECT_FALSE(boxes_.Saw("occured")) << "a stopped request is no transfer error";
  EXPECT_TRUE(form.findChild<QPushButton*>("read")->isEnabled());
}

TEST_P(ToolWindows, TheLastRunViewerShowsEachFacilitysDatesAndReadsThemAgainOnRefresh) {
  const std::string id = std::to_string(Db().InterfaceId());
  // Inserts a stored run for FAC2; the second statement removes that row again.
  ScopedChange stored(Db(), "QENROOT",
                      "insert into g2_server_run (interface_id, filename, lastrun, workstation, netuser, ip, "
                      "localpath, audituser, audittimestamp) values (" +
                          id +
                          ", 'FAC2', timestamp '2026-03-02 06:15:00', 'plant-pc', 'svc', '10.0.0.7', "
                          "'/var/lib/k27305', 'K27305', timestamp '2026-03-02 06:16:00')",
                      "delete from g2_server_run where interface_id = " + id + " and filename = 'FAC2'");
  CommonLastRunViewer viewer;
  QSignalSpy loaded(&viewer, &CommonLastRunViewer::LoadFinished);
  ASSERT_TRUE(loaded.wait(60000));
  ASSERT_TRUE(loaded.front().front().toBool());
  // Joins every column of one row with " | ", so blank columns show as empty spaces between
  // separators.
  const auto row_text = [&viewer](int row) {
    std::string text;
    for (int column = 0; column < LastRunTableModel::kColumnCount; ++column) {
      if (column > 0) text += " | ";
      text += viewer.Rows()->index(row, column).data().toString().toStdString();
    }
    return text;
  };
  ASSERT_EQ(viewer.Rows()->rowCount(), 2);
  // FAC1 has no stored run, so it shows "not stored yet" and leaves the last five columns blank.
  EXPECT_EQ(row_text(0), "FAC1 | Test Facility 1 | not stored yet | 01/01/2000 00:00:00 |  |  |  |  | ");
  EXPECT_EQ(row_text(1),
            "FAC2 | Test Facility 2 | 03/02/2026 06:15:00 | 01/01/2000 00:00:00 | K27305 | plant-pc | svc | "
            "10.0.0.7 | /var/lib/k27305");

  // Changed behind the viewer's back; only the refresh below shows the new value.
  Db().Exec("QENROOT",
            "update g2_server_run set lastrun = timestamp '2026-03-03 07:00:00' where interface_id = " + id +
                " and filename = 'FAC2'");
  viewer.DispatchKey("refresh");
  // True right after the dispatch: the reload runs in the background.
  EXPECT_TRUE(viewer.Loading());
  ASSERT_TRUE(loaded.wait(60000));
  EXPECT_EQ(viewer.Rows()->index(1, LastRunTableModel::kLastRun).data().toString().toStdString(),
            "03/03/2026 07:00:00");
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes().front().prompt;
}

TEST_P(ToolWindows, TheLastRunViewerSaysWhyWhenTheDatabaseCannotBeReached) {
  // A driver name that is not installed makes the connection fail.
  AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "No Such ODBC Driver");
  CommonLastRunViewer viewer;
  QSignalSpy loaded(&viewer, &CommonLastRunViewer::LoadFinished);
  ASSERT_TRUE(loaded.wait(60000));
  EXPECT_FALSE(loaded.front().front().toBool());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].prompt.rfind("Failed to connect to Corvane Tessary\r\nError :", 0), 0u);
  EXPECT_EQ(viewer.Rows()->rowCount(), 0);
}

class WindowUpload : public WindowTest {
 protected:
  // Removes the definition the test stores, from all three tables, so the next layout run starts
  // without it; this must happen before the base TearDown.
  void TearDown() override {
    Db().Exec("QENROOT",
              "delete from g2_server_lu where lu_id = '27399'; delete from g2_lu_f_lu where lu_id = '27399'; "
              "delete from files where dirname = '27399-1033-9.9.9'");
    WindowTest::TearDown();
  }

  // Chooses `path` in the upload's file dialog, or nothing when it is empty, and waits for the upload.
  static QList<QVariant> Upload(CommonUI& window, const std::string& path) {
    auto* upload = window.findChild<WindowDefinitionUpload*>();
    QSignalSpy finished(upload, &WindowDefinitionUpload::Finished);
    // Registered before the menu is triggered, so the dialog is answered as soon as it opens.
    const auto choose = ModalAnswer::For<QFileDialog>([path](QFileDialog& dialog) {
      EXPECT_EQ(dialog.objectName().toStdString(), "comLoadDef");
      if (path.empty()) {
        dialog.reject();
      } else {
        // Typed into the file-name field, as a user would: selectFile leaves that field alone once it has
        // the focus, and the dialog then has nothing to accept.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        // QFileDialog declares accept() protected; calling it through QDialog, where it is public
        // and virtual, still runs the file dialog's own accept.
        static_cast<QDialog&>(dialog).accept();
      }
    });
    Trigger(window, "mnuUploadDef");
    EXPECT_TRUE(finished.wait(120000));
    EXPECT_TRUE(choose->Answered());
    // The menu item is enabled again once the upload has ended.
    EXPECT_TRUE(window.findChild<QAction*>("mnuUploadDef")->isEnabled());
    // Without a signal, both values are false. In this test the second value is true whenever a
    // package was chosen, and the first only when it was stored.
    return finished.isEmpty() ? QList<QVariant>{false, false} : finished.front();
  }

  std::string StoredRows() const {
    // Row counts of the three tables, joined with "/".
    return Db().Query("QENROOT", "select count(*) from g2_server_lu where lu_id = '27399'") + "/" +
           Db().Query("QENROOT", "select count(*) from g2_lu_f_lu where lu_id = '27399'") + "/" +
           Db().Query("QENROOT", "select count(*) from files where dirname = '27399-1033-9.9.9'");
  }

  TempFolder packages_{"k27305-window-packages"};
};

TEST_P(WindowUpload, AChosenPackageIsStoredAFailureIsShownAndNoChoiceChangesNothing) {
  const std::string package = packages_.File("definition.zip");
  WriteZipFile(package,
               GoodPackage("27399", "1033", "9.9.9", DefinitionXml(GoodServerLuValues(), GoodFeatures())));
  CommonUI window;

  QList<QVariant> done = Upload(window, package);
  EXPECT_EQ(done, (QList<QVariant>{true, true}));
  // One row, three rows and two rows in the three tables after a successful upload.
  EXPECT_EQ(StoredRows(), "1/3/2");
  EXPECT_TRUE(HasLine(window, "Upload Successful"));
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes().front().prompt;

  // The same definition again is refused; the window says it failed.
  done = Upload(window, package);
  EXPECT_EQ(done, (QList<QVariant>{false, true}));
  const std::vector<RecordedBox> boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].prompt, "Definition already exists. Operation Aborted.");
  EXPECT_EQ(boxes[1].prompt, "Failed to upload");
  EXPECT_TRUE(HasLine(window, "Upload Failed."));
  EXPECT_EQ(StoredRows(), "1/3/2");

  // Choosing no package ends the upload without a word.
  done = Upload(window, "");
  EXPECT_EQ(done, (QList<QVariant>{false, false}));
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
}

// Every item of the service and tool menus opens its window (none is a placeholder notice).
TEST_P(ToolWindows, EachServiceAndToolMenuItemOpensItsWindow) {
  // A stub of its own, so the service window opened from the menu finds the service running.
  SystemctlStub systemd;
  systemd.State("active");
  CommonUI window;
  window.show();
  struct Case {
    const char* item;
    std::function<std::unique_ptr<ModalAnswer>()> close;
  };
  const std::vector<Case> modal = {
      {"mnuNTstatus",
       [] {
         return ModalAnswer::For<CommonNTControl>([](CommonNTControl& control) {
           QSignalSpy initialised(&control, &CommonNTControl::Initialised);
           EXPECT_TRUE(initialised.wait(20000));
           EXPECT_EQ(control.UIsvcLabel()->text().toStdString(), "Running");
           control.DispatchKey("close");
         });
       }},
      {"mnuLastRun",
       [] {
         return ModalAnswer::For<CommonLastRunViewer>([](CommonLastRunViewer& viewer) {
           QSignalSpy loaded(&viewer, &CommonLastRunViewer::LoadFinished);
           EXPECT_TRUE(loaded.wait(60000));
           EXPECT_GT(viewer.Rows()->rowCount(), 0);
           viewer.DispatchKey("close");
         });
       }},
      {"mnuTestSource",
       [] {
         return ModalAnswer::For<CommonTestSource>([](CommonTestSource& form) { form.DispatchKey("close"); });
       }},
      {"mnuUploadDef",
       [] { return ModalAnswer::For<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); }); }},
  };
  for (const Case& c : modal) {
    // Each answer is registered before its menu item is triggered, and it closes the window it
    // finds.
    const std::unique_ptr<ModalAnswer> close = c.close();
    Trigger(window, c.item);
    QTRY_VERIFY_WITH_TIMEOUT(close->Answered(), 60000);
  }
  // Triggered twice: the activity view is a single child window, shown again rather than built
  // anew.
  for (int time = 0; time < 2; ++time) {
    Trigger(window, "mnuNTActLog");
    ASSERT_EQ(window.findChildren<CommonNTActivity*>().size(), 1) << "a second click shows the same view";
    EXPECT_TRUE(window.findChild<CommonNTActivity*>()->isVisible());
  }
  // No item may answer with the placeholder notice.
  EXPECT_FALSE(boxes_.Saw("is not part of this version"));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ToolWindows, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);
// The slow simulator is built once and shared, and a stopped read takes long, so this suite runs
// for one layout only.
INSTANTIATE_TEST_SUITE_P(OneLayout, StoppedSourceRead, ::testing::Values(DbLayout::SqlServer), LayoutName);
INSTANTIATE_TEST_SUITE_P(BothLayouts, WindowUpload, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
