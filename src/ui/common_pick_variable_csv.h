#pragma once

#include <memory>
#include <vector>

#include "csv/common_var_gatherer_csv.h"
#include "import/import_interaction.h"
#include "ui/variable_picker_dialog.h"

namespace k27305 {

// Picks variables of the CSV variable file: one row per line of the file, numbered within its facility.
class CommonPickVariableCSV : public VariablePickerDialog {
  Q_OBJECT

 public:
  explicit CommonPickVariableCSV(QWidget* parent = nullptr);

  void PreLoadVariables(const CommonVarGathererCSV& aVarGatherer);

  // A gatherer of the ticked variables with the collector of the gatherer the list was loaded from.
  std::unique_ptr<CommonVarGathererCSV> ResultVarGatherer() const;

 private:
  CommonVarGatherer collector_;
  // The variable text of each row as the gatherer holds it.
  std::vector<std::string> held_texts_;
};

}  // namespace k27305
