#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/qen_configuration.h"
#include "util/hash_table.h"

namespace k27305 {

// Converts a numeric result from the laboratory's unit to the variable's unit, using the table of up to
// 100 conversions kept in the configuration under "TARGET\UNITCONVERT".
class CommonUnitConvert {
 public:
  static constexpr int kSlotCount = 100;
  static constexpr int kFahrenheitToCelsius = -1;
  static constexpr int kCelsiusToFahrenheit = -2;

  // Defines the conversion keys with their defaults (28 conversions, 72 empty slots).
  static void DefineTree(QENConfiguration& config);

  // Loads the enabled slots; calling it again adds to the table (pairs already present stay).
  void Init(const QENConfiguration& config);
  double GetConvertedResult(double value, std::string_view fromUnit, std::string_view toUnit) const;
  bool Enabled() const { return enabled_; }

  static std::string NormaliseUnit(std::string_view unit);
  static std::optional<double> ApplySpecialConversion(int code, double value);

 private:
  void AddConversion(std::string_view fromUnit, std::string_view toUnit, double factor);

  bool enabled_ = false;
  // Normalised to-unit -> index into from_tables_, whose tables map normalised from-unit -> factor.
  HashTable<int> by_to_unit_;
  std::vector<HashTable<double>> from_tables_;
};

// The key of one slot's setting, e.g. SlotKey(7, "FACTOR") = "TARGET\UNITCONVERT\UNIT7\FACTOR".
std::string UnitSlotKey(int slot, std::string_view setting);

// One row of the unit-conversion settings dialog.
enum class UnitConversionType { Multiplication, DegreesFToC, DegreesCToF };

struct UnitConversionRow {
  bool enabled = false;
  std::string from_unit;
  UnitConversionType type = UnitConversionType::Multiplication;
  std::string factor = "1";  // the factor cell's text; used only for multiplication
  std::string to_unit;
};

struct UnitConversionSettings {
  bool enabled = true;
  std::vector<UnitConversionRow> rows;  // kSlotCount rows, slot 1 first
};

// What the dialog shows for the stored configuration, and what applying it writes back.
UnitConversionSettings LoadUnitConversionSettings(const QENConfiguration& config);
void ApplyUnitConversionSettings(const UnitConversionSettings& settings, QENConfiguration& config);

}  // namespace k27305
