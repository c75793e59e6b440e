/*
 * Supplies the default CSV variable picker, which numbers each facility's lines and reuses the
 * ordinary picker, and the preset answers PresetImportInteraction gives.
 */
#include "import/import_interaction.h"

#include "csv/common_var_gatherer_csv.h"
#include "target/common_var_gatherer.h"

namespace k27305 {

VariablePick ImportInteraction::PickCsvVariables(const CommonVarGathererCSV& gatherer) {
  // Walks a copy because the cursor moves while the caller's gatherer is const.
  CommonVarGathererCSV walk = gatherer;
  CommonVarGatherer numbered;
  for (walk.MoveFirst(); !walk.EOF_Facility(); walk.MoveNext_Facility()) {
    // Positions restart at 1 in each facility, so two facilities can both offer variable 1.
    std::int32_t number = 1;
    for (; !walk.EOF_Variable(); walk.MoveNext_Variable())
      numbered.ADHOCAddVariable(walk.Current_Facility(), number++);
  }
  return PickVariables(numbered);
}

std::optional<SuperUserCredentials> PresetImportInteraction::AskSuperUserCredentials(int attempt) {
  if (attempt > 1) return std::nullopt;
  // Moving out and then resetting hands the credentials over at most once; later calls answer
  // nothing.
  std::optional<SuperUserCredentials> credentials = std::move(credentials_);
  credentials_.reset();
  return credentials;
}

VariablePick PresetImportInteraction::PickVariables(const CommonVarGatherer&) {
  if (!variables_) return {};
  return VariablePick{VariablePick::Kind::kPicked, *variables_};
}

std::optional<ImportDateRange> PresetImportInteraction::PickDateRange(const DateRangeQuestion&) { return range_; }

}  // namespace k27305
