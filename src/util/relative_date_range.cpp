/*
 * Turns named relative date ranges into start and end date-times around a reference time. Three
 * tables of day counts drive both the list of offered names and the parsing of "LAST n DAYS" and
 * "n DAYS m DAYS AGO", so a count is accepted only if its table holds it. RelativeDateRange
 * upper-cases the entry and derives truncated anchors from the reference (start of hour, day,
 * month, quarter, year, and the current minute). It checks the fixed names first, then the two
 * parsed forms.
 */
#include "util/relative_date_range.h"

#include <array>
#include <charconv>

#include "util/text.h"

namespace k27305 {
namespace {

// Changing a table both offers and accepts the new names, since RelativeDateRangeNames and the
// parsers read the same arrays.
constexpr std::array kLastDays = {7, 30, 45, 60, 90, 120, 180};
constexpr std::array kSpanDays = {30, 45, 60, 90, 120, 180};
constexpr std::array kAgoDays = {3, 5, 7};

template <std::size_t N>
bool Contains(const std::array<int, N>& values, int value) {
  for (const int candidate : values) {
    if (candidate == value) return true;
  }
  return false;
}

// The whole number that `text` is exactly, if it is one.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  // from_chars takes no leading blanks or '+', so " 7" and "+7" fail; comparing ptr with the end
  // rejects trailing text such as "7x".
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

// "LAST n DAYS" for an offered n.
std::optional<int> LastDays(std::string_view name) {
  constexpr std::string_view kPrefix = "LAST ";
  constexpr std::string_view kSuffix = " DAYS";
  // For "LAST 30 DAYS" the text between prefix and suffix is "30".
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  const std::optional<int> days =
      WholeNumber(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
  if (!days || !Contains(kLastDays, *days)) return std::nullopt;
  return days;
}

// "n DAYS m DAYS AGO" for an offered n and m.
std::optional<std::pair<int, int>> DaysAgo(std::string_view name) {
  constexpr std::string_view kMiddle = " DAYS ";
  constexpr std::string_view kSuffix = " DAYS AGO";
  if (!name.ends_with(kSuffix)) return std::nullopt;
  const std::string_view head = name.substr(0, name.size() - kSuffix.size());
  // For "60 DAYS 5 DAYS AGO" the head is "60 DAYS 5", which splits into span "60" and ago "5".
  const std::size_t middle = head.find(kMiddle);
  if (middle == std::string_view::npos) return std::nullopt;
  const std::optional<int> span = WholeNumber(head.substr(0, middle));
  const std::optional<int> ago = WholeNumber(head.substr(middle + kMiddle.size()));
  if (!span || !ago || !Contains(kSpanDays, *span) || !Contains(kAgoDays, *ago)) return std::nullopt;
  return std::pair{*span, *ago};
}

}  // namespace

const std::vector<std::string>& RelativeDateRangeNames() {
  // Built once on first use. 7 is skipped because "LAST 7 DAYS" is already among the fixed names;
  // 6 spans times 3 offsets add 18 names, giving 36 in all with "ALL".
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {"LAST HOUR",      "TODAY",      "YESTERDAY",     "YESTERDAY AND TODAY",
                                     "LAST 7 DAYS",    "LAST MONTH", "MONTH TO DATE", "LAST QUATER",
                                     "QUATER TO DATE", "LAST YEAR",  "YEAR TO DATE"};
    for (const int days : kLastDays) {
      if (days != 7) list.push_back("LAST " + std::to_string(days) + " DAYS");
    }
    for (const int span : kSpanDays) {
      for (const int ago : kAgoDays) {
        list.push_back(std::to_string(span) + " DAYS " + std::to_string(ago) + " DAYS AGO");
      }
    }
    list.emplace_back("ALL");
    return list;
  }();
  return names;
}

std::optional<DateTimeRange> RelativeDateRange(std::string_view entry, DateTime reference) {
  const std::string name = UpperAscii(entry);
  const DateTime day = reference.DateOnly();
  const DateTime hour = day.AddHours(reference.Hour());
  const DateTime minute = hour.AddMinutes(reference.Minute());
  const DateTime month = DateTime::FromParts(reference.Year(), reference.Month(), 1);
  // Month 5 gives (4 / 3) * 3 + 1 = 4, so the quarter starts on 1 April.
  const DateTime quarter = DateTime::FromParts(reference.Year(), (reference.Month() - 1) / 3 * 3 + 1, 1);
  const DateTime year = DateTime::FromParts(reference.Year(), 1, 1);

  if (name == "LAST HOUR") return DateTimeRange{hour.AddHours(-1), hour};
  // Ranges that end "now" end at the current minute, seconds dropped: a reference of 14:37:25
  // gives 14:37:00.
  if (name == "TODAY") return DateTimeRange{day, minute};
  if (name == "YESTERDAY") return DateTimeRange{day.AddDays(-1), day};
  if (name == "YESTERDAY AND TODAY") return DateTimeRange{day.AddDays(-1), minute};
  if (name == "LAST MONTH") return DateTimeRange{month.AddMonths(-1), month};
  // The "to date" ranges end at today's midnight, so today is left out; on the first day of a
  // month, MONTH TO DATE starts and ends at the same instant.
  if (name == "MONTH TO DATE") return DateTimeRange{month, day};
  if (name == "LAST QUATER" || name == "LAST QUARTER") return DateTimeRange{quarter.AddMonths(-3), quarter};
  if (name == "QUATER TO DATE" || name == "QUARTER TO DATE") return DateTimeRange{quarter, day};
  if (name == "LAST YEAR") return DateTimeRange{DateTime::FromParts(reference.Year() - 1, 1, 1), year};
  if (name == "YEAR TO DATE") return DateTimeRange{year, day};
  if (name == "ALL") return DateTimeRange{DateTime::FromParts(1970, 1, 1), minute};
  // Checked after the fixed names; "LAST 7 DAYS" is handled here.
  if (const std::optional<int> days = LastDays(name)) return DateTimeRange{day.AddDays(-*days), day};
  if (const auto span_ago = DaysAgo(name)) {
    const auto [span, ago] = *span_ago;
    // "30 DAYS 3 DAYS AGO" on day D runs from D-33 to D-3, both at midnight.
    return DateTimeRange{day.AddDays(-span - ago), day.AddDays(-ago)};
  }
  return std::nullopt;
}

}  // namespace k27305
