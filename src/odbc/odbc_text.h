#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace k27305 {

// Text crosses the ODBC boundary as UTF-16 (the wide calls and SQL_C_WCHAR), so that no driver or locale
// setting can change how non-ASCII characters are read; the program keeps text as UTF-8.
using SqlWideString = std::basic_string<SQLWCHAR>;

// Invalid UTF-8 sequences become U+FFFD.
SqlWideString ToSqlWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string FromSqlWide(const SQLWCHAR* text, std::size_t length);
inline std::string FromSqlWide(const SqlWideString& text) { return FromSqlWide(text.data(), text.size()); }

}  // namespace k27305
