/*
 * Builds a conversion table from the configuration tree and applies it to results. DefineTree
 * writes the keys with their defaults. Init reads each enabled slot into a two-level table keyed
 * first by normalised to-unit, then by normalised from-unit. GetConvertedResult looks a pair up
 * and either multiplies by the factor or, when the stored factor is negative, runs a temperature
 * formula. LoadUnitConversionSettings and ApplyUnitConversionSettings turn the same keys into
 * dialog rows and back, with factors -1 and -2 shown as conversion types.
 */
#include "target/common_unit_convert.h"

#include <array>
#include <cctype>
#include <cmath>

#include "log/log_activity.h"
#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kRoot = "TARGET\\UNITCONVERT";

// A negative factor names a special conversion by its whole part; any other number names none.
int SpecialCode(double factor) { return static_cast<int>(WholePartInRange(factor, -1000, 0)); }

// A default conversion for DefineTree, with the factor kept as configuration text; -1 and -2 name
// temperature conversions.
struct DefaultSlot {
  const char* from;
  const char* factor;
  const char* to;
};

// The micro sign is U+00B5.
constexpr std::array<DefaultSlot, 28> kDefaultSlots = {{
    {"ng/l", "0.000001", "mg/l"},   {"mcg/l", "0.001", "mg/l"},     {"ug/l", "0.001", "mg/l"},
    {"\u00B5g/l", "0.001", "mg/l"}, {"mg/l", "1000", "mcg/l"},      {"mg/l", "1000", "ug/l"},
    {"mg/l", "1000", "\u00B5g/l"},  {"mcg/kg", "0.001", "mg/kg"},   {"ug/kg", "0.001", "mg/kg"},
    {"\u00B5g/kg", "0.001", "mg/kg"}, {"mg/kg", "1000", "mcg/kg"},  {"mg/kg", "1000", "mcg/kg"},
    {"mg/kg", "1000", "ug/kg"},     {"mg/kg", "1000", "\u00B5g/kg"}, {"ppb", "0.001", "ppm"},
    {"ppm", "1000", "ppb"},         {"cfu/1ml", "0.01", "cfu/100ml"}, {"cfu/100ml", "100", "cfu/1ml"},
    {"degf", "-1", "degc"},         {"deg.f", "-1", "degc"},        {"degreesf", "-1", "degc"},
    {"degreef", "-1", "degc"},      {"degreef.", "-1", "degc"},     {"degc", "-2", "degf"},
    {"deg.c", "-2", "degf"},        {"degreesc", "-2", "degf"},     {"degreec", "-2", "degf"},
    {"degreec.", "-2", "degf"},
}};

}  // namespace

std::string UnitSlotKey(int slot, std::string_view setting) {
  return std::string(kRoot) + "\\UNIT" + std::to_string(slot) + "\\" + std::string(setting);
}

void CommonUnitConvert::DefineTree(QENConfiguration& config) {
  config.DefineTree(std::string(kRoot) + "\\ENABLED", "TRUE");
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    // Slots 1 to 28 take the defaults and are enabled; slots 29 to 100 are disabled, with empty
    // units and factor 1.
    const bool preset = slot <= static_cast<int>(kDefaultSlots.size());
    config.DefineTree(UnitSlotKey(slot, "ENABLED"), preset ? "TRUE" : "FALSE");
    config.DefineTree(UnitSlotKey(slot, "FROMUNIT"), preset ? kDefaultSlots[slot - 1].from : "");
    config.DefineTree(UnitSlotKey(slot, "FACTOR"), preset ? kDefaultSlots[slot - 1].factor : "1");
    config.DefineTree(UnitSlotKey(slot, "TOUNIT"), preset ? kDefaultSlots[slot - 1].to : "");
  }
}

// If the master switch is anything but the exact text TRUE, nothing is loaded and
// GetConvertedResult returns its input unchanged.
void CommonUnitConvert::Init(const QENConfiguration& config) {
  if (config.item(std::string(kRoot) + "\\ENABLED") != "TRUE") {
    enabled_ = false;
    return;
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (config.item(UnitSlotKey(slot, "ENABLED")) != "TRUE") continue;
    // A factor that does not parse counts as 1.
    const double factor = ParseDouble(config.item(UnitSlotKey(slot, "FACTOR"))).value_or(1.0);
    AddConversion(config.item(UnitSlotKey(slot, "FROMUNIT")), config.item(UnitSlotKey(slot, "TOUNIT")), factor);
  }
  enabled_ = true;
}

void CommonUnitConvert::AddConversion(std::string_view fromUnit, std::string_view toUnit, double factor) {
  const std::string from = NormaliseUnit(fromUnit);
  const std::string to = NormaliseUnit(toUnit);
  // A slot with a blank unit on either side is ignored.
  if (from.empty() || to.empty()) return;
  // Each new to-unit gets the next index in from_tables_, which keeps the two in step. The inner
  // table is created even if the from-unit is rejected afterwards.
  if (!by_to_unit_.Exists(to)) {
    by_to_unit_.Add(to, static_cast<int>(from_tables_.size()));
    from_tables_.emplace_back().SetSize(64, 16, 16);
  }
  HashTable<double>* inner = &from_tables_[static_cast<std::size_t>(*by_to_unit_.Find(to))];
  if (inner->Exists(from)) return;  // the first definition of a pair stays in force
  // A negative factor is kept only if its code names a known formula, tested here on the value 1.
  // For example -1 and -2 pass, while -3 is dropped.
  if (factor < 0 && !ApplySpecialConversion(SpecialCode(factor), 1.0)) return;
  inner->Add(from, factor);
  LogActivity("UnitConverter : Added '" + from + " -> " + FormatShortest(factor) + " -> " + to +
                  "' as a valid conversion.",
              6);
}

double CommonUnitConvert::GetConvertedResult(double value, std::string_view fromUnit,
                                             std::string_view toUnit) const {
  if (!enabled_) return value;
  const std::string from = NormaliseUnit(TrimmedView(fromUnit));
  const std::string to = NormaliseUnit(TrimmedView(toUnit));
  // Blank units, or the same unit on both sides, leave nothing to convert; an unknown pair below
  // also returns the value unchanged.
  if (from.empty() || to.empty() || from == to) return value;
  const int* table = by_to_unit_.Find(to);
  const double* factor = table ? from_tables_[static_cast<std::size_t>(*table)].Find(from) : nullptr;
  if (factor == nullptr) return value;
  // For example, 5 ug/l to mg/l finds factor 0.001 and yields 0.005.
  double result = *factor * value;
  // For a negative factor the product is replaced. For example, 212 degf to degc finds -1, which
  // is kFahrenheitToCelsius, giving (212 - 32) / 1.8 = 100.
  if (*factor < 0) {
    const auto special = ApplySpecialConversion(SpecialCode(*factor), value);
    if (!special) return value;
    result = *special;
  }
  LogActivity("UnitConverter: Converted " + FormatShortest(value) + " [" + from + "] to " + FormatShortest(result) +
                  " [" + to + "]",
              5);
  return result;
}

// Drops only plain spaces and lower-cases each byte with std::tolower, so "MG / L" matches "mg/l";
// all other characters are kept.
std::string CommonUnitConvert::NormaliseUnit(std::string_view unit) {
  std::string out;
  out.reserve(unit.size());
  for (const char c : unit) {
    if (c == ' ') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::optional<double> CommonUnitConvert::ApplySpecialConversion(int code, double value) {
  // Any other code gives nullopt, which both callers treat as no conversion.
  if (code == kCelsiusToFahrenheit) return value * 1.8 + 32;
  if (code == kFahrenheitToCelsius) return (value - 32) / 1.8;
  return std::nullopt;
}

UnitConversionSettings LoadUnitConversionSettings(const QENConfiguration& config) {
  UnitConversionSettings settings;
  settings.enabled = config.item(std::string(kRoot) + "\\ENABLED") == "TRUE";
  for (int slot = 1; slot <= CommonUnitConvert::kSlotCount; ++slot) {
    UnitConversionRow row;
    row.enabled = config.item(UnitSlotKey(slot, "ENABLED")) == "TRUE";
    row.from_unit = config.item(UnitSlotKey(slot, "FROMUNIT"));
    row.to_unit = config.item(UnitSlotKey(slot, "TOUNIT"));
    const std::string factor = config.item(UnitSlotKey(slot, "FACTOR"));
    // Only the exact texts -1 and -2 become temperature types; any other text is kept as the
    // factor cell's text.
    if (factor == "-1") {
      row.type = UnitConversionType::DegreesFToC;
    } else if (factor == "-2") {
      row.type = UnitConversionType::DegreesCToF;
    } else {
      row.factor = factor;
    }
    settings.rows.push_back(std::move(row));
  }
  return settings;
}

void ApplyUnitConversionSettings(const UnitConversionSettings& settings, QENConfiguration& config) {
  config.item(std::string(kRoot) + "\\ENABLED", settings.enabled ? "TRUE" : "FALSE");
  // Writes at most kSlotCount rows. If there are fewer rows, the remaining slots keep their stored
  // values.
  for (int slot = 1; slot <= CommonUnitConvert::kSlotCount && slot <= static_cast<int>(settings.rows.size());
       ++slot) {
    const UnitConversionRow& row = settings.rows[slot - 1];
    config.item(UnitSlotKey(slot, "ENABLED"), row.enabled ? "TRUE" : "FALSE");
    config.item(UnitSlotKey(slot, "FROMUNIT"), TrimmedView(row.from_unit));
    config.item(UnitSlotKey(slot, "TOUNIT"), TrimmedView(row.to_unit));
    // A temperature row stores its code in the factor key, so the factor text of such a row is not
    // written.
    switch (row.type) {
      case UnitConversionType::DegreesFToC:
        config.item(UnitSlotKey(slot, "FACTOR"), "-1");
        break;
      case UnitConversionType::DegreesCToF:
        config.item(UnitSlotKey(slot, "FACTOR"), "-2");
        break;
      case UnitConversionType::Multiplication:
        config.item(UnitSlotKey(slot, "FACTOR"), row.factor);
        break;
    }
  }
}

}  // namespace k27305
