/*
 * ASCII-only text helpers for trimming, case change and comparing without regard to case. All case
 * work goes through UpperChar and LowerChar, which touch only 'a' to 'z' and 'A' to 'Z', so the
 * results do not depend on the locale and bytes of UTF-8 text pass unchanged.
 */
#include "util/text.h"

#include <algorithm>

namespace k27305 {
namespace {

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool SameNoCase(char a, char b) { return UpperChar(a) == UpperChar(b); }

}  // namespace

std::string_view TrimmedView(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  // Empty or all-blank text gives an empty view.
  if (first == std::string_view::npos) return {};
  // For "  ab \n", first is 2 and last is 3, giving a length of 2 and the view "ab".
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Trimmed(std::string_view text, std::string_view blanks) {
  return std::string(TrimmedView(text, blanks));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string TrimmedUpper(std::string_view text) { return UpperAscii(TrimmedView(text)); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal with three iterators reads as many characters of b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameNoCase);
}

std::size_t FindNoCase(std::string_view text, std::string_view token) {
  // An empty token is found at 0 in non-empty text, but in empty text std::search returns end, so
  // the result is npos.
  const auto it = std::search(text.begin(), text.end(), token.begin(), token.end(), SameNoCase);
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsPlainIdentifier(std::string_view name) {
  // Empty names are rejected before all_of, which would otherwise return true for them.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace k27305
