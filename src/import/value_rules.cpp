/*
 * These functions decide what is stored for one source result and variable. DecideValue is the
 * entry point. Text variables map to an index in the variable's list. Numeric results are
 * unit-converted, rounded and padded to their decimals. A non-numeric result goes through
 * ApplySymbolRules, where a symbol either matches the whole text or is a prefix in front of a
 * number. Every numeric outcome then passes WithoutInfinity, so a non-finite number ends up as
 * comment text instead. CombineComment joins the leftover text with the record's comment, and
 * SqlDateLiteral formats dates for SQL text.
 */
#include "import/value_rules.h"

#include <cmath>

#include "util/number_text.h"
#include "util/round_to_decimals.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// These are the characters that may begin a number. A '-' counts only when one of them follows it.
constexpr std::string_view kNumberStart = ".0123456789";

double Converted(double x, const CommonUnitConvert* converter, std::string_view source_units,
                 const CommonTypeVarRec& var) {
  // The value is converted from the source's units to the variable's, then rounded unless the
  // variable keeps decimals as entered.
  if (converter) x = converter->GetConvertedResult(x, source_units, var.gUnits());
  if (var.gDecPlaces() != kDecimalsAsEntered) x = RoundToDecimals(x, var.gDecPlaces());
  return x;
}

// No database column can hold an infinity or NaN, and a text "inf" would mislead: the result stays a comment.
ValueOutcome WithoutInfinity(ValueOutcome out, const Variant& result) {
  // A conversion that overflows to infinity is not written. The number is zeroed, the value text
  // is cleared, and the result's trimmed text becomes the leftover.
  if (!out.write_value || std::isfinite(out.number)) return out;
  out.problem = "the result '" + Trimmed(VariantText(result)) + "' gives " + FormatShortest(out.number) +
                ", which is no number a value can hold";
  out.write_value = false;
  out.number = 0;
  out.value_text.clear();
  out.leftover = Trimmed(VariantText(result));
  return out;
}

// Rule 3 with factor 0.5 on 8 gives 4. Rule 2 on 8 gives 4. Rule 6 on 8 gives 16.
double NumberByRule(int rule, double x, double factor) {
  switch (rule) {
    case 0:
      return x;
    case 2:
      return x / 2;
    case 3:
      return x * factor;
    case 4:
      return factor;
    case 6:
      return x + x;
    default:  // 1, 5 and unknown rules store no number
      return 0;
  }
}

}  // namespace

std::string SqlDateLiteral(DateTime date, std::int16_t database_type) {
  if (database_type == 1) {
    return "TO_DATE('" + date.Format("dd-mmm-yyyy hh:mm:ss AMPM") + "','dd-Mon-yyyy HH:MI:SS AM')";
  }
  if (database_type == 2) return "'" + date.Format("yyyy-mm-dd hh:mm:ss") + "'";
  // Database types other than 1 and 2 get an empty literal.
  return {};
}

std::string PrefixBeforeNumber(std::string_view text) {
  // For "<-0.5" the '-' at index 1 is followed by '0', so the prefix is "<". A prefix is returned
  // untrimmed, so " <0.5" gives " <".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit_start = kNumberStart.find(text[i]) != std::string_view::npos;
    const bool negative_start =
        text[i] == '-' && i + 1 < text.size() && kNumberStart.find(text[i + 1]) != std::string_view::npos;
    if (digit_start || negative_start) return std::string(text.substr(0, i));
  }
  return Trimmed(text);
}

namespace {

// The text with a number that follows its symbol in exponent form ("<2.5e-05") written plainly ("<0.000025"),
// so that counting and padding decimals never work on an exponent.
std::string WithPlainNumber(const std::string& text) {
  const std::string prefix = PrefixBeforeNumber(text);
  // The text is returned unchanged when the prefix is the whole trimmed text. An empty prefix, as
  // in "2.5e-05", still rewrites the whole text plainly.
  if (prefix.size() >= text.size() || text.compare(0, prefix.size(), prefix) != 0) return text;
  return prefix + PlainNumberText(std::string_view(text).substr(prefix.size()));
}

}  // namespace

int DecimalPlacesOf(const Variant& value, int decimal_places) {
  // Explicit decimals win. For "as entered", "1.250" gives 3, and "<2.5e-05" gives 6 because it is
  // counted as "<0.000025".
  if (decimal_places != kDecimalsAsEntered) return decimal_places;
  const std::string text = WithPlainNumber(VariantText(value));
  const auto dot = text.find('.');
  return dot == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(text.size() - dot - 1);
}

std::string FormatValueText(const Variant& value, int decimals) {
  const std::string trimmed = Trimmed(VariantText(value));
  // A text with no number is returned trimmed, with no padding.
  if (PrefixBeforeNumber(trimmed) == trimmed) return trimmed;
  const std::string text = WithPlainNumber(VariantText(value));
  const auto dot = text.find('.');
  if (dot == std::string::npos) return text;
  const int after = static_cast<int>(text.size() - dot - 1);
  // Padding happens only when some decimals already exist. "1.5" with 3 decimals gives "1.500",
  // and "2." stays as it is. Extra decimals are kept, not cut.
  if (after > 0 && after < decimals) return text + std::string(static_cast<std::size_t>(decimals - after), '0');
  return text;
}

SymbolOutcome ApplySymbolRules(const Variant& result, const CommonTypeVarRec& var,
                               const CommonUnitConvert* converter, std::string_view source_units) {
  SymbolOutcome out;
  const std::string text = VariantText(result);
  // When the variable allows no symbols, the whole trimmed text is left over and nothing is
  // handled.
  if (!var.gAllowSymbol()) {
    out.leftover = Trimmed(text);
    return out;
  }
  VarSymbol symbol;
  // The first pass needs an exact whole-text match on a symbol that takes no number. Indices start
  // at 1 and run until the lookup fails. Rule 4 stores the symbol's factor; every other rule
  // stores 0.
  for (int i = 1; var.GetSymbolByIndex(i, symbol); ++i) {
    if (!symbol.AllowNumeric && symbol.Symbol == text) {
      out.handled = true;
      out.value_text = text;
      out.number = symbol.Rule == 4 ? symbol.factor : 0;
      return out;
    }
  }
  const std::string prefix = PrefixBeforeNumber(text);
  // With an empty prefix the text starts like a number yet was not one, for example "1.2.3", so it
  // is left over.
  if (prefix.empty()) {
    out.leftover = Trimmed(text);
    return out;
  }
  const std::string number_text =
      Trimmed(std::string_view(text).substr(std::min(prefix.size(), text.size())));
  const auto parsed = ParseDouble(number_text);
  bool matched = false;
  for (int i = 1; var.GetSymbolByIndex(i, symbol); ++i) {
    // The first symbol, in index order, that equals the prefix and either has a number after it or
    // takes no number decides the rule.
    if (symbol.Symbol == prefix && (parsed.has_value() || !symbol.AllowNumeric)) {
      matched = true;
      break;
    }
  }
  if (!matched || !parsed) {
    // A symbol that takes no number but has non-numeric text after it stores nothing either.
    out.leftover = Trimmed(text);
    return out;
  }
  // For "<0.5" with symbol "<" under rule 2, no converter and decimals as entered, x is 0.5, the
  // number is 0.25 and the text is "<0.5".
  const double x = Converted(*parsed, converter, source_units, var);
  out.handled = true;
  // An infinite reading is refused further on whatever the rule would make of it.
  out.number = std::isfinite(x) ? NumberByRule(symbol.Rule, x, symbol.factor) : x;
  // The stored text shows the converted number in its shortest form, not the source's own digits.
  out.value_text = prefix + FormatShortest(x);
  return out;
}

ValueOutcome DecideValue(const Variant& result, const CommonTypeVarRec& var, const CommonUnitConvert* converter,
                         std::string_view source_units) {
  ValueOutcome out;
  if (VarTypeIsText(var.gVarType())) {
    const std::string text = VariantText(result);
    // A text outside the list gives index 0. When the variable is not limited to its list, that
    // text is stored as index 1; when it is limited, the text is left over.
    int index = var.GetTextListHashIndex(text);
    if (!var.gLimitToLIST() && index == 0) index = 1;
    if (index > 0) {
      out.write_value = true;
      out.number = index;
      out.value_text = text;
    } else {
      out.leftover = text;
    }
    return out;
  }
  // The decimals come from the raw result, before any conversion or rounding.
  const int decimals = DecimalPlacesOf(result, var.gDecPlaces());
  const auto number = VariantNumber(result);
  if (!number) {
    SymbolOutcome symbol = ApplySymbolRules(result, var, converter, source_units);
    out.write_value = symbol.handled;
    out.number = symbol.number;
    out.leftover = std::move(symbol.leftover);
    if (symbol.handled) out.value_text = FormatValueText(symbol.value_text, decimals);
    return WithoutInfinity(std::move(out), result);
  }
  // A numeric result is converted and rounded, and its text is padded to the source's decimals.
  out.number = Converted(*number, converter, source_units, var);
  out.value_text = FormatValueText(out.number, decimals);
  out.write_value = true;
  return WithoutInfinity(std::move(out), result);
}

std::optional<std::string> CombineComment(std::optional<std::string> leftover, std::string_view record_comment) {
  const std::string comment = Trimmed(record_comment);
  // A blank record comment returns the leftover untouched, untrimmed. A leftover of " n.d. " with
  // the comment "late" gives "n.d.; late".
  if (comment.empty()) return leftover;
  if (!leftover) return comment;
  return Trimmed(*leftover) + "; " + comment;
}

}  // namespace k27305
