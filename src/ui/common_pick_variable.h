#pragma once

#include <memory>
#include <vector>

#include "import/import_interaction.h"
#include "target/common_var_gatherer.h"
#include "target/variable_details.h"
#include "ui/variable_picker_dialog.h"

namespace k27305 {

// Picks variables of the Tessary catalogue: one row per variable of the gatherer with its details.
class CommonPickVariable : public VariablePickerDialog {
  Q_OBJECT

 public:
  explicit CommonPickVariable(QWidget* parent = nullptr);

  // Fills the list from the gatherer's facilities and variables and the details read for them (a variable
  // without details keeps empty columns).
  void PreLoadVariables(const CommonVarGatherer& aVarGatherer, const VariableDetailsByFacility& details);

  // A gatherer of the ticked variables with the collector of the gatherer the list was loaded from.
  std::unique_ptr<CommonVarGatherer> ResultVarGatherer() const;

 private:
  CommonVarGatherer collector_;
};

}  // namespace k27305
