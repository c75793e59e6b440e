/*
 * Builds the pieces of the CSV output: the file name from a date template, the check that a name
 * stays inside the output folder, quoted fields and the fixed data line. It also keeps the
 * process-wide name of the last file opened.
 */
#include "csv/csv_output_file.h"

#include <algorithm>
#include <array>

#include "util/text.h"

namespace k27305 {
namespace {

struct TokenPair {
  std::string_view single;  // tried first
  std::string_view single_format;
  std::string_view twin;  // tried only when the single token is absent
  std::string_view twin_format;
};

constexpr std::array<TokenPair, 5> kTokens{{
    {"{m}", "m", "{mm}", "mm"},
    {"{yyyy}", "yyyy", "{yy}", "yy"},
    {"{d}", "d", "{dd}", "dd"},
    {"{h}", "h", "{hh}", "hh"},
    {"{n}", "n", "{nn}", "nn"},
}};

// The search ignores case through FindNoCase, and only the first match is replaced. False tells
// ExpandFileName to try the two-letter token instead.
bool ReplaceFirst(std::string& text, std::string_view token, const std::string& value) {
  const std::size_t at = FindNoCase(text, token);
  if (at == std::string_view::npos) return false;
  text.replace(at, token.size(), value);
  return true;
}

}  // namespace

std::string ExpandFileName(std::string_view file_template, DateTime when) {
  std::string name(file_template);
  for (const TokenPair& pair : kTokens) {
    // "{m}" cannot match inside "{mm}", so a template holding "{mm}" falls through to the twin
    // token.
    if (!ReplaceFirst(name, pair.single, when.Format(pair.single_format))) {
      ReplaceFirst(name, pair.twin, when.Format(pair.twin_format));
    }
  }
  return name;
}

std::optional<std::string> UnusableCsvFileName(std::string_view name) {
  if (name.empty()) return "the file name is empty";
  if (name.find('/') != std::string_view::npos)
    return "the file name \"" + std::string(name) + "\" holds a \"/\"";
  if (name == "." || name == "..") return "the file name \"" + std::string(name) + "\" names a folder";
  return std::nullopt;
}

std::string& LastCsvOutputFile() {
  // Function-local static: created empty on the first call and shared by every caller.
  static std::string last;
  return last;
}

std::string CsvQuoted(std::string_view field) {
  std::string quoted = "\"";
  for (const char c : field) {
    // Doubling turns the field a"b into "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvDataLine(DateTime slot, std::string_view location, std::string_view test,
                        std::string_view value) {
  // The same formatted slot fills both StartTime and StopTime.
  const std::string time = CsvQuoted(slot.Format("yyyy/m/d h:nn"));
  return time + "," + time + "," + CsvQuoted(location) + "," + CsvQuoted(test) + "," + CsvQuoted(value) +
         "\r\n";
}

}  // namespace k27305
