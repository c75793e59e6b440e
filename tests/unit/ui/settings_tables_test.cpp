// The table dialogs: unit conversion table and the additional-information mapping.

#include <QRadioButton>
#include <QTableView>

#include "settings_dialog_fixture.h"
#include "target/common_unit_convert.h"
#include "ui/common_config_ai_mapping.h"
#include "ui/common_config_units.h"
#include "ui/key_table_model.h"
#include "ui/unit_conversion_model.h"

namespace k27305::testing {
namespace {

using SettingsTables = SettingsDialogTest;

// Writes text through the edit role and asserts that the model accepts it; a fatal assertion here
// returns only from this helper, while gtest still marks the test failed.
void Edit(QAbstractItemModel& model, int row, int column, const QString& text) {
  ASSERT_TRUE(model.setData(model.index(row, column), text, Qt::EditRole)) << row << "," << column;
}

// Sets a tick through the check-state role, asserting that the model accepts it.
void Tick(QAbstractItemModel& model, int row, int column, bool on) {
  ASSERT_TRUE(model.setData(model.index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

// Text of the display role, which is what the view shows.
QString Shown(const QAbstractItemModel& model, int row, int column) {
  return model.index(row, column).data().toString();
}

TEST_F(SettingsTables, UnitSlotsShowTheirConversionTypes) {
  CommonConfigUnits dialog;
  const UnitConversionModel& table = *dialog.Slots();
  // One hundred slots; row r is slot r + 1 in keys and messages, so row 28 is UNIT29.
  ASSERT_EQ(table.rowCount(), 100);
  EXPECT_TRUE(dialog.enTrue()->isChecked());
  EXPECT_EQ(Shown(table, 0, UnitConversionModel::kType), "Multiplication");
  EXPECT_EQ(Shown(table, 0, UnitConversionModel::kFactor), "0.000001");
  // A temperature type carries no factor: its factor cell is empty and not editable.
  EXPECT_EQ(Shown(table, 18, UnitConversionModel::kType), "Degrees F to C");
  EXPECT_EQ(Shown(table, 18, UnitConversionModel::kFactor), "");
  EXPECT_EQ(Shown(table, 23, UnitConversionModel::kType), "Degrees C to F");
  // The unit is given as UTF-8 bytes, so the model must hand back the text decoded as UTF-8.
  EXPECT_EQ(Shown(table, 3, UnitConversionModel::kFromUnit), QString::fromUtf8("\xC2\xB5g/l"));
  EXPECT_FALSE(table.flags(table.index(18, UnitConversionModel::kFactor)) & Qt::ItemIsEditable);
  EXPECT_EQ(table.index(28, UnitConversionModel::kEnabled).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(SettingsTables, AppliedUnitSlotsAreWrittenWithTheirCodes) {
  ScriptedBoxes boxes;
  CommonConfigUnits dialog;
  UnitConversionModel& table = *dialog.Slots();
  // Row 28 starts unticked, so ticking and filling it turns on an unused slot.
  Tick(table, 28, UnitConversionModel::kEnabled, true);
  // Surrounding blanks are trimmed on write: the stored FROMUNIT is "mg/l as CaCO3".
  Edit(table, 28, UnitConversionModel::kFromUnit, "  mg/l as CaCO3 ");
  Edit(table, 28, UnitConversionModel::kFactor, "1.0");
  Edit(table, 28, UnitConversionModel::kToUnit, "mg/l");
  // The conversion type is written as a code in the FACTOR key: "Degrees C to F" gives -2 for slot
  // 1, and row 18's "Degrees F to C" gives -1 for slot 19.
  Edit(table, 0, UnitConversionModel::kType, "Degrees C to F");
  // Choosing the other radio button stores the global ENABLED as FALSE.
  dialog.enFalse()->setChecked(true);
  dialog.DispatchKey("check");
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(AppConfig().item("TARGET\\UNITCONVERT\\ENABLED"), "FALSE");
  EXPECT_EQ(AppConfig().item(UnitSlotKey(29, "ENABLED")), "TRUE");
  EXPECT_EQ(AppConfig().item(UnitSlotKey(29, "FROMUNIT")), "mg/l as CaCO3");
  EXPECT_EQ(AppConfig().item(UnitSlotKey(29, "FACTOR")), "1.0");
  EXPECT_EQ(AppConfig().item(UnitSlotKey(29, "TOUNIT")), "mg/l");
  EXPECT_EQ(AppConfig().item(UnitSlotKey(1, "FACTOR")), "-2");
  EXPECT_EQ(AppConfig().item(UnitSlotKey(19, "FACTOR")), "-1");
}

TEST_F(SettingsTables, AnEnabledSlotThatCannotConvertIsRefusedAndNothingIsWritten) {
  struct Case {
    int column;
    const char* text;
    const char* message;
  };
  // Factors that are not numbers, negative or zero are refused; a To unit of a single blank counts
  // as empty.
  const Case cases[] = {
      {UnitConversionModel::kFactor, "abc",
       "Slot 30, Factor (TARGET\\UNITCONVERT\\UNIT30\\FACTOR): enter a number greater than 0 as the factor."},
      {UnitConversionModel::kFactor, "-1",
       "Slot 30, Factor (TARGET\\UNITCONVERT\\UNIT30\\FACTOR): enter a number greater than 0 as the factor."},
      {UnitConversionModel::kFactor, "0",
       "Slot 30, Factor (TARGET\\UNITCONVERT\\UNIT30\\FACTOR): enter a number greater than 0 as the factor."},
      {UnitConversionModel::kToUnit, " ",
       "Slot 30, To unit (TARGET\\UNITCONVERT\\UNIT30\\TOUNIT): enter the unit of the variable."},
  };
  for (const Case& c : cases) {
    ScriptedBoxes boxes;
    CommonConfigUnits dialog;
    UnitConversionModel& table = *dialog.Slots();
    // A valid slot is filled first, then one cell is spoiled, so each refusal comes from that cell
    // alone.
    Tick(table, 29, UnitConversionModel::kEnabled, true);
    Edit(table, 29, UnitConversionModel::kFromUnit, "ppt");
    Edit(table, 29, UnitConversionModel::kFactor, "0.001");
    Edit(table, 29, UnitConversionModel::kToUnit, "ppb");
    Edit(table, 29, c.column, c.text);
    dialog.DispatchKey("check");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.text;
    EXPECT_EQ(boxes.Boxes()[0].prompt, c.message);
    // Slot 30 is still stored as disabled, so the tick was not written.
    EXPECT_EQ(AppConfig().item(UnitSlotKey(30, "ENABLED")), "FALSE") << c.text;
    // The view's current index moves to the offending cell.
    EXPECT_EQ(dialog.sp()->currentIndex(), table.index(29, c.column)) << c.text;
  }
}

TEST_F(SettingsTables, MapEntriesAndColumnTextsAreStoredAsKeys) {
  ScriptedBoxes boxes;
  CommonConfigAIMapping dialog;
  KeyTableModel& map = *dialog.MapEntries();
  // 512 map rows and 20 column-text rows; row r is written under MAP(r + 1) or AI_COL(r + 1), so
  // row 511 becomes MAP512.
  ASSERT_EQ(map.rowCount(), 512);
  ASSERT_EQ(dialog.Columns()->rowCount(), 20);
  // Row 19 shows AI_COLUMN_20, so each column row is named by its row plus one.
  EXPECT_EQ(Shown(*dialog.Columns(), 19, 0), "AI_COLUMN_20");
  Enter(dialog, "TARGET\\RIVN\\ENABLED", "on");
  Tick(map, 511, 0, true);
  // The source is stored fully upper case, AI_COLUMN_2, while only the facility part of the target
  // is upper-cased, giving NORTHWTP.LabCode.
  Edit(map, 511, 1, "ai_column_2");
  Edit(map, 511, 2, "northwtp.LabCode");
  // Trimmed on write and stored under K27305\AI_COL2 for row 1.
  Edit(*dialog.Columns(), 1, 1, " Sample number ");
  dialog.DispatchKey("check");
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(AppConfig().item("TARGET\\RIVN\\ENABLED"), "TRUE");
  EXPECT_EQ(AppConfig().item("TARGET\\RIVN\\MAP512\\ENABLED"), "TRUE");
  EXPECT_EQ(AppConfig().item("TARGET\\RIVN\\MAP512\\SOURCEID"), "AI_COLUMN_2");
  EXPECT_EQ(AppConfig().item("TARGET\\RIVN\\MAP512\\TARGETID"), "NORTHWTP.LabCode");
  EXPECT_EQ(AppConfig().item("K27305\\AI_COL2"), "Sample number");
}

TEST_F(SettingsTables, AnEnabledMapEntryNeedsASourceAndAFacilityColumn) {
  struct Case {
    const char* source;
    const char* target;
    const char* message;
  };
  // An empty source, a target without a dot, and a target with a blank and ';' are all refused;
  // the last two get the same message.
  const Case cases[] = {
      {"", "NORTHWTP.LABCODE",
       "Map entry 7, Source field (TARGET\\RIVN\\MAP7\\SOURCEID): enter the source field."},
      {"AI_COLUMN_1", "LABCODE",
       "Map entry 7, Target (FACILITY.COLUMN) (TARGET\\RIVN\\MAP7\\TARGETID): enter FACILITY.COLUMN, e.g. "
       "NORTHWTP.LABCODE (letters, digits and '_')."},
      {"AI_COLUMN_1", "NORTH WTP.LAB;CODE",
       "Map entry 7, Target (FACILITY.COLUMN) (TARGET\\RIVN\\MAP7\\TARGETID): enter FACILITY.COLUMN, e.g. "
       "NORTHWTP.LABCODE (letters, digits and '_')."},
  };
  for (const Case& c : cases) {
    ScriptedBoxes boxes;
    CommonConfigAIMapping dialog;
    KeyTableModel& map = *dialog.MapEntries();
    // Row 6 is map entry 7, the number used in the message and the key.
    Tick(map, 6, 0, true);
    Edit(map, 6, 1, c.source);
    Edit(map, 6, 2, c.target);
    dialog.DispatchKey("check");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.target;
    EXPECT_EQ(boxes.Boxes()[0].prompt, c.message);
    // The entry's ENABLED stays FALSE after the refusal.
    EXPECT_EQ(AppConfig().item("TARGET\\RIVN\\MAP7\\ENABLED"), "FALSE");
  }
}

}  // namespace
}  // namespace k27305::testing
