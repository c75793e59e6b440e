/*
 * Asks the CHECKSUPERUSER procedure whether a user and password pair is valid, and reads its
 * integer output parameter.
 */
#include "import/super_user_check.h"

#include <string>

#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"

namespace k27305 {

bool CheckSuperUser(OdbcConnection& root, std::string_view user, std::string_view password) {
  // An empty user answers false without a database call.
  if (user.empty()) return false;
  OdbcStatement call = root.Prepare("{call CHECKSUPERUSER(?,?,?)}");
  call.AddParameter(DbType::kText);
  call.AddParameter(DbType::kText);
  const std::size_t valid_out = call.AddParameter(DbType::kInteger, ParamDirection::kOutput);
  call.SetValue(0, std::string(user));
  call.SetValue(1, std::string(password));
  call.Execute();
  // Only an output of exactly 1 passes; a missing output counts as 0.
  return call.Int64(valid_out).value_or(0) == 1;
}

}  // namespace k27305
