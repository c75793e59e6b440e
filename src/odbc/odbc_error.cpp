/*
 * Builds the error's what() text from its parts and answers questions about its SQLSTATE; the
 * parts are also kept separately for callers.
 */
#include "odbc/odbc_error.h"

namespace k27305 {
namespace {

// Gives, for example, "SQLFetch failed: [HY000] (7) text": the context, the SQLSTATE in brackets,
// the native number in parentheses, then the message.
std::string WhatText(std::string_view context, std::string_view sqlstate, std::int32_t native,
                     std::string_view message) {
  std::string text(context);
  text += " failed: [";
  text += sqlstate;
  text += "] (";
  text += std::to_string(native);
  text += ") ";
  text += message;
  return text;
}

}  // namespace

OdbcError::OdbcError(std::string sqlstate, std::int32_t native, std::string message, std::string context)
    : std::runtime_error(WhatText(context, sqlstate, native, message)),
      sqlstate_(std::move(sqlstate)),
      native_(native),
      message_(std::move(message)),
      context_(std::move(context)) {}

bool OdbcError::ConnectionLost() const {
  // rfind at position 0 is a prefix test, so any SQLSTATE that starts with "08" counts.
  return sqlstate_.rfind("08", 0) == 0 || sqlstate_ == "57P01" || sqlstate_ == "57P02" ||
         sqlstate_ == "57P03";
}

std::string OdbcError::NumberDescription() const {
  std::string text = std::to_string(native_);
  text += " - ";
  text += message_;
  if (!sqlstate_.empty()) {
    text += " (SQLSTATE ";
    text += sqlstate_;
    text += ")";
  }
  return text;
}

}  // namespace k27305
