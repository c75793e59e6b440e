#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// Blank, tab, carriage return and line feed: what a setting, a cell or an answer may carry around its text.
inline constexpr std::string_view kBlanks = " \t\r\n";
// Blank and tab: what may stand around a value within one line.
inline constexpr std::string_view kSpaceOrTab = " \t";

// `text` without any of `blanks` at either end, as a view into `text`.
std::string_view TrimmedView(std::string_view text, std::string_view blanks = kBlanks);
// The same, as a string of its own.
std::string Trimmed(std::string_view text, std::string_view blanks = kBlanks);

// ASCII letters changed; every other byte (UTF-8 included) kept, whatever the process locale.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
// How keys compare when case is ignored: trimmed, then upper-cased.
std::string TrimmedUpper(std::string_view text);

// Equal when the case of ASCII letters is ignored.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Where `token` first stands in `text`, ignoring the case of ASCII letters; npos when it does not.
std::size_t FindNoCase(std::string_view text, std::string_view token);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Letters, digits and '_' only, and not empty: a name that may stand in SQL text as a column.
bool IsPlainIdentifier(std::string_view name);

}  // namespace k27305
