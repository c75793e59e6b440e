#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "target/common_type_var_rec.h"
#include "target/common_unit_convert.h"
#include "util/date_time.h"
#include "util/decimal_places.h"
#include "util/variant.h"

namespace k27305 {


// The date literal for SQL text: Oracle (1) TO_DATE('13-Dec-2026 09:05:00 PM','dd-Mon-yyyy HH:MI:SS AM'),
// SQL Server (2) '2026-12-13 21:05:00', any other type empty.
std::string SqlDateLiteral(DateTime date, std::int16_t database_type);

// The decimals to show: the source's own when the variable says "as entered", else the variable's.
int DecimalPlacesOf(const Variant& value, int decimal_places);

// Everything before the number in a text ("<" of "<0.5"); the whole text trimmed when it holds no number.
std::string PrefixBeforeNumber(std::string_view text);

// The value's text with trailing zeros up to `decimals` (1.5 with 3 decimals gives 1.500); a text holding no
// number is returned trimmed.
std::string FormatValueText(const Variant& value, int decimals);

// What a non-numeric result of a non-text variable becomes under the variable's symbol rules.
struct SymbolOutcome {
  bool handled = false;
  double number = 0;
  std::string value_text;
  std::optional<std::string> leftover;  // text to keep as the slot's comment when not handled
};
SymbolOutcome ApplySymbolRules(const Variant& result, const CommonTypeVarRec& var,
                               const CommonUnitConvert* converter, std::string_view source_units);

// What a result becomes for a variable: the number and text to store, or the text left over for the comment.
// A number that is not finite (a conversion or symbol factor that overflows) is never written: the result
// is left over for the comment and `problem` says why.
struct ValueOutcome {
  bool write_value = false;
  double number = 0;
  std::string value_text;
  std::optional<std::string> leftover;
  std::string problem;
};
ValueOutcome DecideValue(const Variant& result, const CommonTypeVarRec& var, const CommonUnitConvert* converter,
                         std::string_view source_units);

// The comment to store: the leftover text and the record's own comment, both trimmed, joined by "; ".
std::optional<std::string> CombineComment(std::optional<std::string> leftover, std::string_view record_comment);

}  // namespace k27305
