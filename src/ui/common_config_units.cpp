/*
 * A settings dialog for converting units before numbers are written. A master switch turns all
 * conversion on or off, and a table of slots sits over UnitConversionModel. LoadMore fills the
 * switch and the model from the configuration. CheckMore walks the enabled rows and stops at the
 * first bad cell through RefuseCell. StoreMore hands the switch and all rows to
 * ApplyUnitConversionSettings, which writes them into the configuration.
 */
#include "ui/common_config_units.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "config/app_config.h"
#include "target/common_unit_convert.h"
#include "ui/choice_delegate.h"
#include "ui/compact_rows.h"
#include "ui/help_topics.h"
#include "ui/qt_text.h"
#include "ui/unit_conversion_model.h"
#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {

// The switch, table and model are created in the initializer list, so the body can configure them
// at once.
CommonConfigUnits::CommonConfigUnits(QWidget* parent)
    : SettingsDialog(
          parent, "CommonConfigUnits", tr("Unit Conversion"), kHelpUnitConversion,
          {.save = false,
           .apply_tip = tr("Check the table and take it over; it reaches the file with Configuration > "
                           "Save All Configuration (Enter)"),
           .save_tip = {},
           .help_tip = tr("How units are converted (F1)")}),
      en_true_(new QRadioButton(tr("Conversion &on"), this)),
      en_false_(new QRadioButton(tr("Conversion o&ff: numbers are written as Nimbra delivers them"), this)),
      sp_(new QTableView(this)),
      slots_(new UnitConversionModel(this)) {
  en_true_->setObjectName("enTrue");
  en_false_->setObjectName("enFalse");
  // Both radio buttons share one tooltip because they edit the same key.
  const QString master = tr("Turns all conversion on or off\nSetting: TARGET\\UNITCONVERT\\ENABLED");
  en_true_->setToolTip(master);
  en_false_->setToolTip(master);
  auto* switch_row = new QHBoxLayout;
  switch_row->addWidget(en_true_);
  switch_row->addWidget(en_false_);
  switch_row->addStretch();

  auto* intro =
      new QLabel(tr("Before a number is written it is converted from the unit of the Nimbra result to "
                    "the unit of the variable by the first enabled slot with that pair of units. Case "
                    "and blanks in units do not matter."),
                 this);
  intro->setWordWrap(true);

  sp_->setObjectName("sp");
  sp_->setModel(slots_);
  // Only the type column gets a choice editor, fed with the model's type names.
  sp_->setItemDelegateForColumn(UnitConversionModel::kType,
                                new ChoiceDelegate(UnitConversionModel::TypeNames(), false, sp_));
  sp_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  sp_->setSelectionMode(QAbstractItemView::SingleSelection);
  sp_->setAlternatingRowColors(true);
  CompactRows(sp_);
  // All columns stretch first. The second call then overrides just the enabled column to fit its
  // contents, so the order of the two calls matters.
  sp_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  sp_->horizontalHeader()->setSectionResizeMode(UnitConversionModel::kEnabled, QHeaderView::ResizeToContents);
  sp_->setToolTip(
      tr("Slot n is stored under TARGET\\UNITCONVERT\\UNITn: ENABLED, FROMUNIT, FACTOR "
         "(-1 F to C, -2 C to F) and TOUNIT"));

  Content()->addWidget(intro);
  Content()->addLayout(switch_row);
  Content()->addWidget(sp_, 1);
  resize(760, 560);
  // Loading runs once the model is attached to the view.
  LoadSettings();
}

// One master key plus four keys per slot, so kSlotCount slots give 1 + 4 × kSlotCount keys.
std::vector<std::string> CommonConfigUnits::SettingKeys() const {
  std::vector<std::string> keys = {"TARGET\\UNITCONVERT\\ENABLED"};
  for (int slot = 1; slot <= CommonUnitConvert::kSlotCount; ++slot) {
    for (const char* setting : {"ENABLED", "FROMUNIT", "FACTOR", "TOUNIT"})
      keys.push_back(UnitSlotKey(slot, setting));
  }
  return keys;
}

void CommonConfigUnits::LoadMore() {
  UnitConversionSettings settings = LoadUnitConversionSettings(AppConfig());
  (settings.enabled ? en_true_ : en_false_)->setChecked(true);
  slots_->SetRows(std::move(settings.rows));
}

// Rows count from 0 and slots from 1, so row 4 is reported as "Slot 5" under UnitSlotKey(5,
// setting). The offending cell is selected and scrolled into view before the refusal. Returning
// false lets CheckMore return the result directly.
bool CommonConfigUnits::RefuseCell(int row, int column, const char* setting, const char* problem) {
  const QModelIndex cell = slots_->index(row, column);
  sp_->setCurrentIndex(cell);
  sp_->scrollTo(cell);
  RefuseEntry(tr("Slot %1, %2")
                  .arg(row + 1)
                  .arg(slots_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
              UnitSlotKey(row + 1, setting), problem, sp_);
  return false;
}

bool CommonConfigUnits::CheckMore() {
  const std::vector<UnitConversionRow>& rows = slots_->Rows();
  // Stops at the first refused cell, so only one problem is shown per check.
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const UnitConversionRow& slot = rows[static_cast<std::size_t>(row)];
    // A disabled slot is never checked, so it may keep blank units or any factor.
    if (!slot.enabled) continue;
    // TrimmedView makes a unit of blanks only count as empty.
    if (TrimmedView(slot.from_unit).empty())
      return RefuseCell(row, UnitConversionModel::kFromUnit, "FROMUNIT",
                        "enter the unit of the Nimbra result");
    if (TrimmedView(slot.to_unit).empty())
      return RefuseCell(row, UnitConversionModel::kToUnit, "TOUNIT", "enter the unit of the variable");
    // Only multiplication slots need a factor. Other types skip the factor check.
    if (slot.type != UnitConversionType::Multiplication) continue;
    const std::optional<double> factor = ParseDouble(slot.factor);
    // An unreadable factor, 0 or a negative number such as -2 is refused for a multiplication.
    if (!factor || *factor <= 0)
      return RefuseCell(row, UnitConversionModel::kFactor, "FACTOR",
                        "enter a number greater than 0 as the factor");
  }
  return true;
}

bool CommonConfigUnits::StoreMore() {
  // Always reports success. Every row is passed, enabled or not, together with the switch state.
  ApplyUnitConversionSettings({en_true_->isChecked(), slots_->Rows()}, AppConfig());
  return true;
}

}  // namespace k27305
