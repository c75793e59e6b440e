#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "import/import_interaction.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class QToolButton;

namespace k27305 {

class VariablePickerModel;
class VariableFilterProxy;

// The window in which a person picks the variables to import: a list with a tick box per variable,
// filtered by facility and by a search text (applied a moment after typing stops). Buttons by key: "wizard"
// imports the ticked variables, "cancel" imports nothing, "addall" and "removeall" tick or clear every row
// (hidden ones too), "help" shows the help topic.
class VariablePickerDialog : public QDialog {
  Q_OBJECT

 public:
  bool Cancelled() const { return cancelled_; }
  // The ticked variables in list order: facility id and variable id (for the CSV variable file, the line
  // number within the facility).
  std::vector<VariableRef> ResultVariables() const;
  void DispatchKey(const QString& key);
  // Applies the facility choice and the search text now.
  void Filter();

  QComboBox* cboFacility() const { return cbo_facility_; }
  QLineEdit* txtSearch() const { return txt_search_; }
  QTableView* lpVars() const { return lp_vars_; }
  QTimer* Timer1() const { return timer1_; }
  VariablePickerModel* Rows() const { return model_; }
  VariableFilterProxy* Shown() const { return proxy_; }

  void accept() override;
  void reject() override;

 protected:
  VariablePickerDialog(QWidget* parent, QStringList headers);

  // Fills the list: `cells` holds one row after another; `facilities` are the names offered besides "All".
  void Load(std::vector<std::string> cells, const std::vector<std::string>& facilities);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ToggleSelectedRows();
  void UpdateStatus();

  bool cancelled_ = true;
  VariablePickerModel* model_;
  VariableFilterProxy* proxy_;
  QComboBox* cbo_facility_;
  QLineEdit* txt_search_;
  QToolButton* btn_clear_search_;
  QTableView* lp_vars_;
  QTimer* timer1_;
  QLabel* status_bar1_;
};

}  // namespace k27305
