/*
 * Converts a Variant to text or to a number by testing its alternatives one after another; a null
 * gives empty text, and a null or a date gives no number.
 */
#include "util/variant.h"

#include "util/number_text.h"

namespace k27305 {

std::string VariantText(const Variant& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<double>(&value)) return FormatShortest(*number);
  if (const auto* date = std::get_if<DateTime>(&value)) return date->Format("mm/dd/yyyy HH:nn:ss");
  return {};
}

std::optional<double> VariantNumber(const Variant& value) {
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* text = std::get_if<std::string>(&value)) return ParseDouble(*text);
  return std::nullopt;
}

}  // namespace k27305
