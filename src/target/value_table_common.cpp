/*
 * Helpers shared by the value-table routines: declaring a statement's parameters from ParamSpec
 * lists, trimming blanks, reading nullable integer outputs, and copying a found row into a seek's
 * output arguments with a default for each empty column.
 */
#include "target/value_table_common.h"

#include "odbc/odbc_statement.h"
#include "util/text.h"

namespace k27305 {

void DeclareParameters(OdbcStatement& statement, std::initializer_list<ParamSpec> parameters) {
  // Specs are added in list order, so the list must follow the order of the statement's ? markers.
  for (const ParamSpec& parameter : parameters)
    statement.AddParameter(parameter.type, parameter.direction, parameter.size);
}

std::string TrimBlanks(std::string_view text) { return Trimmed(text, " "); }

std::optional<int> OptionalInt(const OdbcStatement& statement, std::size_t index) {
  const std::optional<std::int64_t> number = statement.Int64(index);
  if (!number) return std::nullopt;
  return static_cast<int>(*number);
}

void HandOut(const StoredValue& row, double& Value, std::string& TextValue, std::string* AUDITUSER,
             DateTime* AUDITTIMESTAMP, int* Status, int* FORCED) {
  // The two reference outputs are always set; each pointer output is set only when the caller
  // passed a non-null pointer.
  Value = row.value.value_or(0.0);
  TextValue = TrimBlanks(row.text.value_or(""));
  if (AUDITUSER != nullptr) *AUDITUSER = TrimBlanks(row.audit_user.value_or(""));
  if (AUDITTIMESTAMP != nullptr) *AUDITTIMESTAMP = row.audit_timestamp.value_or(DateTime{});
  if (Status != nullptr) *Status = row.status.value_or(0);
  if (FORCED != nullptr) *FORCED = row.forced.value_or(0);
}

}  // namespace k27305
