#include "import/import_interaction.h"

namespace k27305 {

std::optional<SuperUserCredentials> PresetImportInteraction::AskSuperUserCredentials(int attempt) {
  if (attempt > 1) return std::nullopt;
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
