#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "odbc/odbc_statement.h"
#include "util/date_time.h"

namespace k27305 {

// Sizes of the text parameters of the value-table routines, in characters.
inline constexpr std::size_t kValueTextChars = 255;
inline constexpr std::size_t kAuditUserChars = 50;
inline constexpr std::size_t kCommentChars = 2000;

// One parameter of a value-table routine.
struct ParamSpec {
  DbType type;
  ParamDirection direction = ParamDirection::kInput;
  std::size_t size = 0;
};
inline constexpr ParamSpec kInDate{DbType::kDateTime};
inline constexpr ParamSpec kInInt{DbType::kInteger};
inline constexpr ParamSpec kInDouble{DbType::kDouble};
inline constexpr ParamSpec kInValueText{DbType::kText, ParamDirection::kInput, kValueTextChars};
inline constexpr ParamSpec kInUser{DbType::kText, ParamDirection::kInput, kAuditUserChars};
inline constexpr ParamSpec kInComment{DbType::kText, ParamDirection::kInput, kCommentChars};
inline constexpr ParamSpec kOutDate{DbType::kDateTime, ParamDirection::kOutput};
inline constexpr ParamSpec kOutInt{DbType::kInteger, ParamDirection::kOutput};
inline constexpr ParamSpec kOutDouble{DbType::kDouble, ParamDirection::kOutput};
inline constexpr ParamSpec kOutValueText{DbType::kText, ParamDirection::kOutput, kValueTextChars};
inline constexpr ParamSpec kOutUser{DbType::kText, ParamDirection::kOutput, kAuditUserChars};
inline constexpr ParamSpec kOutComment{DbType::kText, ParamDirection::kOutput, kCommentChars};

// Declares a routine's parameters in marker order.
void DeclareParameters(OdbcStatement& statement, std::initializer_list<ParamSpec> parameters);

// One stored value as a seek routine returns it; NULL columns stay empty.
struct StoredValue {
  DateTime datestamp;
  std::optional<double> value;
  std::optional<std::string> text;
  std::optional<std::string> audit_user;
  std::optional<DateTime> audit_timestamp;
  std::optional<int> status;
  std::optional<int> forced;
};

// Leading and trailing blanks removed.
std::string TrimBlanks(std::string_view text);

// An integer output parameter; empty for NULL.
std::optional<int> OptionalInt(const OdbcStatement& statement, std::size_t index);

// Copies a found value into a seek's outputs: the value (0 for NULL), the text trimmed (empty for NULL), and
// each optional output the caller passed (user trimmed, time stamp not set for NULL, status and flag 0 for
// NULL).
void HandOut(const StoredValue& row, double& Value, std::string& TextValue, std::string* AUDITUSER,
             DateTime* AUDITTIMESTAMP, int* Status, int* FORCED);

}  // namespace k27305
