#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "odbc/db_value.h"
#include "util/date_time.h"

namespace k27305 {

// Readers for catalogue and bookkeeping columns whose stored type varies between databases: they take a
// value as the program needs it and treat what does not fit as absent instead of failing.

// The value as text; NULL gives "". Throws std::invalid_argument naming `what` for binary data.
std::string ColumnText(const DbValue& value, std::string_view what);
// A number, or text holding a plain decimal number; anything else (NULL included) gives no value.
std::optional<double> ColumnNumber(const DbValue& value);
// True only for a number (or numeric text) equal to -1, the database's "true".
bool ColumnIsTrue(const DbValue& value);
// A date, or text holding a date (ParseDateText); anything else gives the unset date.
DateTime ColumnDate(const DbValue& value);

// Reads a date written as "yyyy-mm-dd[ hh:mm[:ss[.fff]]]" (also with "T"), or as "m/d/yyyy[ h:mm[:ss]][
// AM|PM]"; blanks around the text are ignored. No value when the text is not a valid date from 1753-01-01
// to 9999-12-31.
std::optional<DateTime> ParseDateText(std::string_view text);

}  // namespace k27305
