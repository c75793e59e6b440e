/*
 * Fills a variable picker from a CSV-backed gatherer and turns the ticked rows back into a new
 * gatherer. PreLoadVariables walks the gatherer facility by facility, pushes ten cells per
 * variable in header order, and keeps the gatherer's own variable text for each row in
 * held_texts_. ResultVarGatherer copies the collector saved at load time and adds the facility and
 * held text of each ticked row, so PreLoadVariables must run first. Both methods log exceptions
 * instead of throwing.
 */
#include "ui/common_pick_variable_csv.h"

#include <exception>

#include "log/log_activity.h"
#include "target/variable_details.h"
#include "ui/variable_picker_model.h"
#include "util/number_text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// The ten headers match, in order, the ten cells pushed per variable in PreLoadVariables, so a
// change here needs the same change there.
const QStringList kHeaders = {"Facility ID",  "Line",     "Facility",  "Location", "Test",
                              "Source Key 1", "Decimals", "Frequency", "Kind",     "Variable"};

void LogError(const std::exception& error) {
  LogActivity(std::string("Error in CommonPickVariableCSV: ") + error.what(), 0);
}

}  // namespace

CommonPickVariableCSV::CommonPickVariableCSV(QWidget* parent) : VariablePickerDialog(parent, kHeaders) {
  setObjectName("CommonPickVariableCSV");
}

void CommonPickVariableCSV::PreLoadVariables(const CommonVarGathererCSV& aVarGatherer) {
  try {
    collector_.CopyCollectorInfo(aVarGatherer.Collector());
    held_texts_.clear();
    std::vector<std::string> cells;
    std::vector<std::string> facilities;
    // Walks a local copy because the gatherer arrives as const and its cursor must move.
    CommonVarGathererCSV walk = aVarGatherer;
    for (walk.MoveFirst(); !walk.EOF_Facility(); walk.MoveNext_Facility()) {
      const std::string facility = walk.Current_Facility();
      int line = 1;
      for (; !walk.EOF_Variable(); walk.MoveNext_Variable(), ++line) {
        const CsvVariable& fields = *walk.Current_Fields();
        const std::string held = walk.Current_Variable();
        const std::string shown = CsvVariableShown(held);
        LogActivity("Loading " + shown + " to browser list", 9);
        // The facility fills both the Facility ID and the Facility columns; ResultVarGatherer
        // reads it back from kFacilityIdColumn.
        for (const std::string& cell :
             {facility, std::to_string(line), facility, fields.location, fields.test, fields.ud1,
              DecimalPlacesText(ParseDouble(fields.decimals)), VarTypeFrequencyName(fields.vartype),
              VarTypeKindName(fields.vartype), shown}) {
          cells.push_back(cell);
        }
        // One held text per row in load order, so held_texts_[N] belongs to model row N only while
        // the model keeps that order.
        held_texts_.push_back(held);
      }
      facilities.push_back(facility);
    }
    LogActivity("Variable List Loaded", 9);
    Load(std::move(cells), facilities);
    LogActivity("PreLoadVariables Complete", 9);
  } catch (const std::exception& error) {
    LogError(error);
  }
}

std::unique_ptr<CommonVarGathererCSV> CommonPickVariableCSV::ResultVarGatherer() const {
  try {
    auto gatherer = std::make_unique<CommonVarGathererCSV>();
    gatherer->CopyCollectorInfo(collector_);
    const VariablePickerModel& rows = *Rows();
    for (int row = 0; row < rows.rowCount(); ++row) {
      if (!rows.Ticked(row)) continue;
      // The list shows "," where the held text has "*!*": the held text goes back.
      gatherer->ADHOCAddVariable(rows.Cell(row, VariablePickerModel::kFacilityIdColumn),
                                 held_texts_[static_cast<std::size_t>(row)]);
    }
    return gatherer;
  } catch (const std::exception& error) {
    LogError(error);
    // A null result is treated by callers as nothing picked.
    return nullptr;
  }
}

}  // namespace k27305
