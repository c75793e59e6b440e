/*
 * Reads and writes ODBC connection-string text. ParseOdbcConnectionString finds one "keyword=" at
 * a time and lets ReadValue take the plain or braced value after it, both advancing one shared
 * position. Lookup, the password checks and masking all work on that parsed list. On output,
 * OdbcQuotedValue adds braces only where a value needs them.
 */
#include "util/odbc_keywords.h"

#include <algorithm>

#include "util/text.h"

namespace k27305 {
namespace {

// Reads the value that starts at `at` and moves `at` past it and its ";".
std::string ReadValue(std::string_view text, std::size_t& at) {
  std::string value;
  if (at < text.size() && text[at] == '{') {
    std::size_t i = at + 1;
    for (; i < text.size(); ++i) {
      if (text[i] == '}') {
        // Inside braces "}}" stands for one "}", so "{a}}b}" gives "a}b"; a single "}" closes the
        // value.
        if (i + 1 < text.size() && text[i + 1] == '}') {
          value += '}';
          ++i;
          continue;
        }
        break;
      }
      value += text[i];
    }
    // Anything between the closing brace and the next ";" is not part of the value.
    const auto semicolon = text.find(';', std::min(i, text.size()));
    at = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
    return value;
  }
  // An unbraced value runs, untrimmed, up to the next ";" or the end of the text.
  const auto semicolon = text.find(';', at);
  const auto end = semicolon == std::string_view::npos ? text.size() : semicolon;
  value = std::string(text.substr(at, end - at));
  at = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
  return value;
}

}  // namespace

std::string OdbcBracedValue(std::string_view value) {
  std::string text = "{";
  for (char c : value) {
    text += c;
    if (c == '}') text += '}';
  }
  text += '}';
  return text;
}

std::string OdbcQuotedValue(std::string_view value) {
  const bool needs =
      value.find_first_of(";{}=") != std::string_view::npos || TrimmedView(value).size() != value.size();
  return needs ? OdbcBracedValue(value) : std::string(value);
}

std::vector<OdbcKeyword> ParseOdbcConnectionString(std::string_view connection_string) {
  std::vector<OdbcKeyword> keywords;
  std::size_t at = 0;
  while (at < connection_string.size()) {
    const auto equals = connection_string.find('=', at);
    // Trailing text with no "=" ends the parse and is dropped; "A=1;junk" yields only the keyword
    // A.
    if (equals == std::string_view::npos) break;
    OdbcKeyword keyword{Trimmed(connection_string.substr(at, equals - at), kSpaceOrTab), {}};
    at = equals + 1;
    keyword.value = ReadValue(connection_string, at);
    keywords.push_back(std::move(keyword));
  }
  return keywords;
}

std::string OdbcConnectionStringValue(std::string_view connection_string, std::string_view keyword) {
  for (const OdbcKeyword& found : ParseOdbcConnectionString(connection_string)) {
    // When a keyword appears more than once, the first occurrence wins.
    if (EqualsNoCase(found.keyword, keyword)) return found.value;
  }
  return {};
}

bool IsOdbcPasswordKeyword(std::string_view keyword) {
  return EqualsNoCase(keyword, "PWD") || EqualsNoCase(keyword, "PASSWORD");
}

bool HasOdbcPasswordKeyword(std::string_view connection_string) {
  const std::vector<OdbcKeyword> keywords = ParseOdbcConnectionString(connection_string);
  return std::any_of(keywords.begin(), keywords.end(),
                     [](const OdbcKeyword& found) { return IsOdbcPasswordKeyword(found.keyword); });
}

std::string MaskedOdbcConnectionString(std::string_view connection_string, std::string_view mask) {
  std::string out;
  for (const OdbcKeyword& found : ParseOdbcConnectionString(connection_string)) {
    out += found.keyword + "=";
    // Non-password values pass through OdbcQuotedValue again, so braces return only where needed;
    // every pair, including the last, ends with ";".
    out += IsOdbcPasswordKeyword(found.keyword) ? std::string(mask) : OdbcQuotedValue(found.value);
    out += ';';
  }
  return out;
}

}  // namespace k27305
