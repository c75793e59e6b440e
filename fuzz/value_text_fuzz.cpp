// Dates, times and numbers from outside, and the value texts made of them: parsing never crashes, what is
// accepted lies in range and reads back the same after formatting, and a value text is never written with an
// exponent nor grows beyond its digits and padding.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "import/value_rules.h"
#include "odbc/column_values.h"
#include "source/nimbra_time.h"
#include "util/date_time.h"
#include "util/decimal_places.h"
#include "util/number_text.h"
#include "util/round_to_decimals.h"

namespace {

using namespace k27305;

void CheckDate(std::optional<DateTime> date, const std::string& what) {
  if (!date) return;
  fuzzing::Check(date->Year() >= kFirstYear && date->Year() <= kLastYear,
                 what + " gave year " + std::to_string(date->Year()));
  const std::string text = date->Format("yyyy-mm-dd hh:nn:ss");
  fuzzing::Check(DateTime::ParseIso(text) == date, what + " does not read back from " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t decimals_byte = input.Byte();
  const std::string text(input.Piece('\n'));
  const std::string pattern(input.Piece('\n'));

  CheckDate(DateTime::ParseIso(text), "ParseIso of '" + text + "'");
  CheckDate(ParseDateText(text), "ParseDateText of '" + text + "'");
  if (const std::optional<DateTime> utc = ReadPlatformUtc(text)) (void)utc->Format(pattern.substr(0, 64));

  const std::optional<double> number = ParseDouble(text);
  if (number) {
    fuzzing::Check(std::isfinite(*number), "ParseDouble gave a number that is not finite");
    const std::string shortest = FormatShortest(*number);
    fuzzing::Check(shortest.find_first_of("eE") == std::string::npos, "an exponent in " + shortest);
    fuzzing::Check(ParseDouble(shortest) == *number, shortest + " does not read back");
    fuzzing::Check(ParseDouble(PlainNumberText(text)) == *number,
                   "the plain text of '" + text + "' changed it");
    (void)WholePartInRange(*number, -1000, 1000);
  }
  (void)ReadDecimalPlaces(text);

  // Decimal places as a catalogue or a file may give them, in and out of range.
  const int decimals = decimals_byte < 200 ? decimals_byte % 16 : kDecimalsAsEntered;
  const Variant result = number && (decimals_byte & 1) ? Variant(*number) : Variant(text);
  const int places = DecimalPlacesOf(result, decimals);
  const std::string value_text = FormatValueText(result, places);
  fuzzing::Check(value_text.size() <= VariantText(result).size() + 1100 + static_cast<std::size_t>(places),
                 "value text of " + std::to_string(value_text.size()) + " characters");
  if (number && decimals != kDecimalsAsEntered) {
    const double rounded = RoundToDecimals(*number, decimals);
    fuzzing::Check(std::isfinite(rounded), "rounding gave a number that is not finite");
    const std::string rounded_text = FormatValueText(Variant(rounded), decimals);
    fuzzing::Check(rounded_text.find_first_of("eE") == std::string::npos, "an exponent in " + rounded_text);
  }
  return 0;
}
