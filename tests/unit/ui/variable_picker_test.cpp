// The variable picker: its filter as a table of cases, ticking under a filter, the typing delay and the
// result in list order; the CSV twin over a variable file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "support/qt_test_support.h"
#include "support/temp_folder.h"
#include "target/common_var_gatherer.h"
#include "target/variable_details.h"
#include "ui/common_pick_variable.h"
#include "ui/common_pick_variable_csv.h"
#include "ui/variable_picker_model.h"

namespace k27305::testing {
namespace {

// Builds test details; number is "10" plus the first letter of the name, so "pH" gives "10p",
// while location, frequency, kind, description and test are the same for every variable, so a
// search for such text matches every row that has details.
VariableDetails Details(std::string name, std::string units, std::string decimals, std::string lims_loc,
                        std::string ud3 = "") {
  VariableDetails details;
  details.number = "10" + name.substr(0, 1);
  details.name = std::move(name);
  details.location = "Plant\\Basin";
  details.units = std::move(units);
  details.frequency = "Day";
  details.kind = "Parameter";
  details.decimals = std::move(decimals);
  details.description = "described";
  details.lims_loc = std::move(lims_loc);
  details.lims_test = "TEST";
  details.lims_ud3 = std::move(ud3);
  return details;
}

// Five variables over two facilities, details for four of them, loaded into one picker.
class VariablePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    // The order of adding sets the list order checked below: 101 to 103, then 201 and 202.
    for (const int varid : {101, 102, 103}) gatherer_.ADHOCAddVariable("NORTHWTP", varid);
    for (const int varid : {201, 202}) gatherer_.ADHOCAddVariable("SOUTHWWTP", varid);
    details_["NORTHWTP"] = {{101, Details("pH", "pH", "2", "North\\Intake")},
                            {102, Details("Turbidity", "NTU", "Not Fixed", "North\\Filter")},
                            {103, Details("Chlorine", "mg/L", "2", "North\\Clearwell", "UD3VALUE")}};
    // 202 has no details: its columns stay empty.
    details_["SOUTHWWTP"] = {{201, Details("Phosphorus", "mg/l", "3", "South\\Outfall")}};
    // Preloading takes both the gatherer and the details; an id without details still gets a row.
    picker_.PreLoadVariables(gatherer_, details_);
  }

  // The variable ids the list shows, top to bottom.
  std::vector<std::string> Shown() const {
    std::vector<std::string> ids;
    // Reads the view's model, not Rows(), so the result reflects the facility and search filter.
    const QAbstractItemModel& shown = *picker_.lpVars()->model();
    for (int row = 0; row < shown.rowCount(); ++row) {
      ids.push_back(shown.index(row, VariablePickerModel::kVariableIdColumn).data().toString().toStdString());
    }
    return ids;
  }

  void ChooseFacility(const QString& facility) {
    // findText gives -1 for an unknown name, and index -1 leaves the combo with no choice.
    picker_.cboFacility()->setCurrentIndex(picker_.cboFacility()->findText(facility));
  }

  // Joins facility and id with '~' so results from both facilities can be compared in one list.
  static std::vector<std::string> Ids(const std::vector<VariableRef>& refs) {
    std::vector<std::string> ids;
    for (const VariableRef& ref : refs) ids.push_back(ref.facility + "~" + std::to_string(ref.varid));
    return ids;
  }

  CommonVarGatherer gatherer_;
  VariableDetailsByFacility details_;
  CommonPickVariable picker_;
};

TEST_F(VariablePickerTest, ListsEveryVariableWithItsDetailsAndTheFacilities) {
  // Unfiltered, every variable is listed in load order.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"101", "102", "103", "201", "202"}));
  std::vector<std::string> facilities;
  for (int i = 0; i < picker_.cboFacility()->count(); ++i) {
    facilities.push_back(picker_.cboFacility()->itemText(i).toStdString());
  }
  // "All" comes first, then each facility once.
  EXPECT_EQ(facilities, (std::vector<std::string>{"All", "NORTHWTP", "SOUTHWWTP"}));
  const VariablePickerModel& rows = *picker_.Rows();
  EXPECT_EQ(rows.headerData(VariablePickerModel::kFacilityColumn, Qt::Horizontal).toString().toStdString(),
            "Facility");
  // Cell takes model row and column: column 4 holds the name, column 9 the decimals as given, and
  // row 4, variable 202, has an empty name because it has no details.
  EXPECT_EQ(rows.Cell(1, 4), "Turbidity");
  EXPECT_EQ(rows.Cell(1, 9), "Not Fixed");
  EXPECT_EQ(rows.Cell(4, 4), "");
  EXPECT_EQ(picker_.txtSearch()->placeholderText().toStdString(), "Search");
  EXPECT_TRUE(picker_.txtSearch()->text().isEmpty());
}

TEST_F(VariablePickerTest, FilterKeepsTheRowsOfTheFacilityThatHoldTheSearchTextInTheirFirstThirteenColumns) {
  struct Case {
    const char* facility;
    const char* search;
    std::vector<std::string> shown;
  };
  // "test" matches four rows and not 202, whose source test column is empty; "ud3value" matches
  // nothing although variable 103 carries it.
  const std::vector<Case> cases = {
      {"All", "", {"101", "102", "103", "201", "202"}},
      {"NORTHWTP", "", {"101", "102", "103"}},
      {"SOUTHWWTP", "", {"201", "202"}},
      {"All", "ph", {"101", "201"}},                  // names pH and Phosphorus, any case
      {"NORTHWTP", "PH", {"101"}},                    // both rules at once
      {"All", "MG/L", {"103", "201"}},                // units in either case
      {"All", "not fixed", {"102"}},                  // decimal places shown as text
      {"All", "north\\", {"101", "102", "103"}},      // source location, the twelfth column
      {"All", "test", {"101", "102", "103", "201"}},  // source test, the thirteenth column
      {"All", "ud3value", {}},                        // source key 3 lies beyond the searched columns
      {"All", "202", {"202"}},                        // the variable id
      {"All", "southw", {"201", "202"}},              // the facility id and name
      {"All", "zzz", {}},
  };
  for (const Case& c : cases) {
    // Facility and search are both set each round, so no case depends on the one before; Filter is
    // called directly instead of waiting for the typing timer.
    ChooseFacility(c.facility);
    picker_.txtSearch()->setText(c.search);
    picker_.Filter();
    EXPECT_EQ(Shown(), c.shown) << c.facility << " / '" << c.search << "'";
  }
}

TEST_F(VariablePickerTest, TickAllUnderAFilterTicksTheHiddenRowsTooAndTheResultKeepsListOrder) {
  ChooseFacility("SOUTHWWTP");
  ASSERT_EQ(Shown().size(), 2u);
  // addall ticks all five rows although only two are shown.
  picker_.DispatchKey("addall");
  EXPECT_EQ(picker_.Rows()->TickedCount(), 5);
  // The result follows list order, whatever facility is chosen.
  EXPECT_EQ(Ids(picker_.ResultVariables()),
            (std::vector<std::string>{"NORTHWTP~101", "NORTHWTP~102", "NORTHWTP~103", "SOUTHWWTP~201",
                                      "SOUTHWWTP~202"}));
  picker_.DispatchKey("removeall");
  EXPECT_EQ(picker_.Rows()->TickedCount(), 0);

  // Ticked bottom first, handed back top first.
  VariablePickerModel& rows = *picker_.Rows();
  // Rows() is the unfiltered model, so row 4 is variable 202 and row 1 is 102 whatever the view
  // shows; they are ticked bottom first.
  rows.setData(rows.index(4, 0), Qt::Checked, Qt::CheckStateRole);
  rows.setData(rows.index(1, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(Ids(picker_.ResultVariables()), (std::vector<std::string>{"NORTHWTP~102", "SOUTHWWTP~202"}));
  const std::unique_ptr<CommonVarGatherer> result = picker_.ResultVarGatherer();
  ASSERT_TRUE(result);
  // The result gatherer holds only the two ticked variables.
  EXPECT_EQ(result->TotalVariable(), 2);
  // FacilityVariables puts a comma before each id, so one variable reads ",102".
  EXPECT_EQ(result->FacilityVariables("NORTHWTP"), ",102");
  EXPECT_EQ(result->FacilityVariables("SOUTHWWTP"), ",202");

  // Leaving with wizard does not count as cancelled.
  picker_.DispatchKey("wizard");
  EXPECT_FALSE(picker_.Cancelled());
}

TEST_F(VariablePickerTest, SpaceTicksTheSelectedRowsAndAgainClearsThem) {
  // Space acts on the selected row: the first press ticks 101, the second unticks it.
  picker_.lpVars()->selectRow(0);
  picker_.lpVars()->setFocus();
  QTest::keyClick(picker_.lpVars(), Qt::Key_Space);
  EXPECT_EQ(Ids(picker_.ResultVariables()), std::vector<std::string>{"NORTHWTP~101"});
  QTest::keyClick(picker_.lpVars(), Qt::Key_Space);
  EXPECT_TRUE(picker_.ResultVariables().empty());
}

TEST_F(VariablePickerTest, TypingFiltersOnlyAfterTheDelayAndClearingShowsEverythingAgain) {
  picker_.show();
  picker_.txtSearch()->setFocus();
  QTest::keyClicks(picker_.txtSearch(), "turb");
  // Typing starts Timer1 and leaves the list unfiltered at first.
  EXPECT_TRUE(picker_.Timer1()->isActive());
  EXPECT_EQ(Shown().size(), 5u);
  // qWaitFor runs the event loop until the list shrinks to one row or 5000 ms pass.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown().size() == 1; }, 5000));
  EXPECT_FALSE(picker_.Timer1()->isActive());
  EXPECT_EQ(Shown(), std::vector<std::string>{"102"});

  // The clear button is found by object name; clearing shows all five rows at once, with no wait.
  picker_.findChild<QToolButton*>("btnClearSearch")->click();
  EXPECT_TRUE(picker_.txtSearch()->text().isEmpty());
  EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(VariablePickerTest, CancelHandsBackNothing) {
  picker_.DispatchKey("addall");
  picker_.DispatchKey("cancel");
  // Cancel after addall still reports Cancelled.
  EXPECT_TRUE(picker_.Cancelled());
}

TEST(VariablePickerCsv, ShowsTheLinesOfTheVariableFileAndHandsBackTheHeldTexts) {
  OffscreenApplication();
  TempFolder folder("k27305-picker-csv");
  // Lines end in CRLF, and the second data line quotes every field, its location holding a comma.
  WriteWholeFile(folder.File("variables.csv"),
                 "Location,Test,UD1,Decimals,Type\r\n"
                 "Intake,pH,,2,P\r\n"
                 "\"North, Basin\",\"Turbidity\",\"\",\"9999\",\"F\"\r\n"
                 "Outfall,Phosphorus,LAB,3,P\r\n");
  CommonVarGathererCSV gatherer;
  ASSERT_TRUE(gatherer.ReadVariableFile(folder.File("variables.csv")));
  CommonPickVariableCSV picker;
  picker.PreLoadVariables(gatherer);

  const VariablePickerModel& rows = *picker.Rows();
  // Three rows: the header line is not a variable.
  ASSERT_EQ(rows.rowCount(), 3);
  // Every CSV variable falls under one facility, CSVLIMS, listed after All.
  EXPECT_EQ(picker.cboFacility()->itemText(1).toStdString(), "CSVLIMS");
  // The id is the data line's position counting from 1, so the second line is 2.
  EXPECT_EQ(rows.Cell(1, VariablePickerModel::kVariableIdColumn), "2");
  // Quotes are removed and the inner comma is kept.
  EXPECT_EQ(rows.Cell(1, 3), "North, Basin");
  // Decimals 9999 show as Not Fixed, and the line's type F shows as 15 Minutes.
  EXPECT_EQ(rows.Cell(1, 6), "Not Fixed");
  EXPECT_EQ(rows.Cell(1, 7), "15 Minutes");
  // Column 9 joins the line's unquoted fields with ';', the empty UD1 included.
  EXPECT_EQ(rows.Cell(1, 9), "North, Basin;Turbidity;;9999;F");

  picker.cboFacility()->setCurrentIndex(1);
  // Only the quoted location contains "north,", so one row stays visible.
  picker.txtSearch()->setText("north,");
  picker.Filter();
  EXPECT_EQ(picker.lpVars()->model()->rowCount(), 1);
  picker.DispatchKey("addall");
  // After addall, rows 0 and 2 are unticked, leaving the second data line.
  picker.Rows()->Tick({0, 2}, false);
  const std::unique_ptr<CommonVarGathererCSV> result = picker.ResultVarGatherer();
  ASSERT_TRUE(result);
  result->MoveFirst();
  ASSERT_FALSE(result->EOF_Variable());
  // The held text marks the comma inside a field as "*!*", so the field is not split.
  EXPECT_EQ(result->Current_Variable(), "North*!* Basin;Turbidity;;9999;F");
  ASSERT_EQ(picker.ResultVariables().size(), 1u);
  // The result keeps the line-position id.
  EXPECT_EQ(picker.ResultVariables()[0].varid, 2);
}

}  // namespace
}  // namespace k27305::testing
