#pragma once

#include <string>
#include <vector>

#include "ui/settings_dialog.h"

class QTableView;

namespace k27305 {

class KeyTableModel;

// The additional-information mapping: its two switches, the 512 map entries (enabled, source field,
// FACILITY.COLUMN target) and the 20 additional-information column texts, as editable tables.
class CommonConfigAIMapping : public SettingsDialog {
  Q_OBJECT

 public:
  explicit CommonConfigAIMapping(QWidget* parent = nullptr);

  QTableView* tblMap() const { return tbl_map_; }
  QTableView* tblColumns() const { return tbl_columns_; }
  KeyTableModel* MapEntries() const { return map_; }
  KeyTableModel* Columns() const { return columns_; }
  std::vector<std::string> SettingKeys() const override;

 protected:
  void LoadMore() override;
  // Every enabled entry needs a source field and a FACILITY.COLUMN target.
  bool CheckMore() override;
  bool StoreMore() override;

 private:
  bool RefuseCell(int row, int column, const std::string& problem);

  KeyTableModel* map_;
  KeyTableModel* columns_;
  QTableView* tbl_map_;
  QTableView* tbl_columns_;
};

}  // namespace k27305
