#pragma once

#include "ui/settings_dialog.h"

class QRadioButton;
class QTableView;

namespace k27305 {

class UnitConversionModel;

// The unit conversion table: the master switch (`enTrue`, `enFalse`) and the 100 slots in the grid `sp`.
// Applying ("check") only changes the configuration in memory; it reaches the file with the next save and
// takes effect at the next import.
class CommonConfigUnits : public SettingsDialog {
  Q_OBJECT

 public:
  explicit CommonConfigUnits(QWidget* parent = nullptr);
  std::vector<std::string> SettingKeys() const override;

  QRadioButton* enTrue() const { return en_true_; }
  QRadioButton* enFalse() const { return en_false_; }
  QTableView* sp() const { return sp_; }
  UnitConversionModel* Slots() const { return slots_; }

 protected:
  void LoadMore() override;
  // Every enabled slot needs both units and, for a multiplication, a factor greater than 0.
  bool CheckMore() override;
  bool StoreMore() override;

 private:
  bool RefuseCell(int row, int column, const char* setting, const char* problem);

  QRadioButton* en_true_;
  QRadioButton* en_false_;
  QTableView* sp_;
  UnitConversionModel* slots_;
};

}  // namespace k27305
