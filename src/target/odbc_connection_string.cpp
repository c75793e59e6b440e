/*
 * Converts a "key=value;" text with OLE DB keywords into an ODBC connection string. Recognised
 * keys are renamed and go first, in input order, three keys are dropped, and every other piece
 * follows, trimmed, in its own order. For example, "Provider=X; Data Source=srv;Timeout=5" gives
 * "DRIVER={X};SERVER=srv;Timeout=5;".
 */
#include "target/odbc_connection_string.h"

#include <vector>

#include "util/text.h"

namespace k27305 {
namespace {

// Braces keep blanks and braces of a value; a "}" inside is doubled.
std::string Braced(std::string_view value) {
  // Every "}" is doubled, so "a}b" becomes "{a}}b}".
  std::string text = "{";
  for (char c : value) {
    text += c;
    if (c == '}') text += '}';
  }
  text += '}';
  return text;
}

std::string QuotedIfNeeded(std::string_view value) {
  // Braces are added only for a value with a brace or a leading or trailing blank; "srv" stays as
  // it is.
  const bool needs = value.find_first_of("{}") != std::string_view::npos ||
                     (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  return needs ? Braced(value) : std::string(value);
}

void Append(std::string& out, std::string_view keyword, std::string_view value) {
  out += keyword;
  out += '=';
  out += value;
  out += ';';
}

}  // namespace

std::string ToOdbcConnectionString(std::string_view connection_text, std::int16_t db_type) {
  std::string known;
  std::string extra;
  std::size_t at = 0;
  // "<=" also reads the piece after the last semicolon, and the loop ends once at passes the end;
  // blank pieces are skipped.
  while (at <= connection_text.size()) {
    const auto semicolon = connection_text.find(';', at);
    const auto end = semicolon == std::string_view::npos ? connection_text.size() : semicolon;
    const std::string_view piece = connection_text.substr(at, end - at);
    at = end + 1;
    if (TrimmedView(piece, kSpaceOrTab).empty()) continue;
    const auto equals = piece.find('=');
    const std::string_view key = TrimmedView(piece.substr(0, equals), kSpaceOrTab);
    // A piece without "=" has an empty value, and its whole text is taken as the key.
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    if (EqualsNoCase(key, "Provider")) {
      Append(known, "DRIVER", Braced(TrimmedView(value, kSpaceOrTab)));
    } else if (EqualsNoCase(key, "Data Source")) {
      // A db_type of 1 selects DBQ; every other type selects SERVER.
      Append(known, db_type == 1 ? "DBQ" : "SERVER", QuotedIfNeeded(TrimmedView(value, kSpaceOrTab)));
    } else if (EqualsNoCase(key, "Initial Catalog")) {
      Append(known, "DATABASE", QuotedIfNeeded(TrimmedView(value, kSpaceOrTab)));
    } else if (EqualsNoCase(key, "User ID")) {
      Append(known, "UID", QuotedIfNeeded(TrimmedView(value, kSpaceOrTab)));
    } else if (EqualsNoCase(key, "Password")) {
      // The password is not trimmed, so its blanks are kept and QuotedIfNeeded braces it.
      Append(known, "PWD", QuotedIfNeeded(value));
    } else if (EqualsNoCase(key, "Persist Security Info") || EqualsNoCase(key, "OLE DB Services") ||
               EqualsNoCase(key, "Application Name")) {
      continue;
    } else {
      // Unrecognised pieces keep their text as written, trimmed only at both ends, and are never
      // re-quoted.
      extra += TrimmedView(piece, kSpaceOrTab);
      extra += ';';
    }
  }
  return known + extra;
}

}  // namespace k27305
