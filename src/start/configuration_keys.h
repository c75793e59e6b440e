#pragma once

#include <string_view>

#include "util/clock.h"

namespace k27305 {

class QENConfiguration;

// Number of additional-information columns.
inline constexpr int kAdditionalInfoColumns = 20;

// Date pattern of the date-valued defaults.
inline constexpr std::string_view kConfigDatePattern = "MM-dd-yyyy HH:mm:ss";

// Defines every configuration key with its default, in the order the program always defined them: the
// program options, the source-to-target map, the unit-conversion tree, the target options and the source
// settings. Date defaults are taken from `clock`. A key that is already defined keeps its value.
void DefineConfigurationTree(QENConfiguration& config, const Clock& clock);

// The pieces of DefineConfigurationTree, in their order. The source-to-target map
// (CommonRIVNnavigator::DefineTree) and the unit-conversion tree (CommonUnitConvert::DefineTree) come
// between the program options and the target options.
void DefineProgramOptionKeys(QENConfiguration& config, const Clock& clock);
void DefineTargetOptionKeys(QENConfiguration& config);
void DefineSourceKeys(QENConfiguration& config);

}  // namespace k27305
