/*
 * Implements RoutineCall. The constructor prepares one "{call name(?,...)}" statement on a session
 * and binds each parameter once to a heap-allocated Param buffer, with type and direction taken
 * from its signature letter. Set and SetNull write into those buffers. Execute runs the prepared
 * statement and then FinishCall so that it can run again. The getters read what the driver wrote
 * back into output buffers. Because binding happens only here, values persist between executions,
 * and the session must outlive the call because the statement is allocated on its connection.
 */
#include "stand_in.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace k27305::testing {

RoutineCall::RoutineCall(const OdbcSession& session, const std::string& name, const std::string& signature)
    : name_(name), stmt_(session.NewStatement()) {
  std::string call = "{call " + name + "(";
  // Example: signature "ssI" gives "{call CHECKSUPERUSER(?,?,?)}"; an empty signature gives "{call
  // name()}".
  for (std::size_t i = 0; i < signature.size(); ++i) call += i == 0 ? "?" : ",?";
  call += ")}";
  SQLHSTMT stmt = stmt_.get();
  Check(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(call.data()), SQL_NTS), SQL_HANDLE_STMT, stmt, call);
  for (std::size_t i = 0; i < signature.size(); ++i) {
    // Each Param is allocated on its own so that its address stays fixed while params_ grows; the
    // driver keeps the bound pointers and writes through them on every execution.
    auto param = std::make_unique<Param>();
    param->kind = static_cast<char>(std::tolower(static_cast<unsigned char>(signature[i])));
    const bool output = std::isupper(static_cast<unsigned char>(signature[i])) != 0;
    const SQLSMALLINT direction = output ? SQL_PARAM_OUTPUT : SQL_PARAM_INPUT;
    // ODBC numbers parameters from 1, while the Set, getter and At indexes count from 0.
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc = SQL_ERROR;
    switch (param->kind) {
      case 't':
        // Column size 19 is the length of "yyyy-mm-dd hh:mm:ss", and 0 decimal digits means no
        // fractional seconds are sent.
        rc = SQLBindParameter(stmt, number, direction, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                              &param->timestamp, sizeof param->timestamp, &param->indicator);
        break;
      case 'i':
        rc = SQLBindParameter(stmt, number, direction, SQL_C_SLONG, SQL_INTEGER, 0, 0, &param->int_value, 0,
                              &param->indicator);
        break;
      case 'd':
        rc = SQLBindParameter(stmt, number, direction, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &param->double_value, 0,
                              &param->indicator);
        break;
      case 's':
        // Column size 2000 and a 2001-byte buffer leave room for 2000 characters plus the
        // terminator, which the 2000-character comment test relies on.
        rc = SQLBindParameter(stmt, number, direction, SQL_C_CHAR, SQL_VARCHAR, 2000, 0, param->text,
                              sizeof param->text, &param->indicator);
        break;
      default:
        throw std::invalid_argument("unknown parameter letter '" + std::string(1, signature[i]) + "' for " + name);
    }
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLBindParameter " + std::to_string(number) + " of " + name);
    params_.push_back(std::move(param));
  }
}

RoutineCall::Param& RoutineCall::At(std::size_t index) {
  // Both overloads refuse an index past the signature with std::out_of_range naming the routine,
  // instead of touching an unbound buffer.
  if (index >= params_.size()) throw std::out_of_range(name_ + " has no parameter " + std::to_string(index));
  return *params_[index];
}

const RoutineCall::Param& RoutineCall::At(std::size_t index) const {
  if (index >= params_.size()) throw std::out_of_range(name_ + " has no parameter " + std::to_string(index));
  return *params_[index];
}

void RoutineCall::Set(std::size_t index, int value) {
  At(index).int_value = value;
  At(index).indicator = 0;
}

void RoutineCall::Set(std::size_t index, double value) {
  At(index).double_value = value;
  At(index).indicator = 0;
}

void RoutineCall::Set(std::size_t index, const std::string& text) {
  Param& param = At(index);
  // At most 2000 characters fit; 2001 or more throws std::length_error and leaves the previous
  // value bound.
  if (text.size() >= sizeof param.text) throw std::length_error("text too long for " + name_);
  std::memcpy(param.text, text.c_str(), text.size() + 1);
  // SQL_NTS tells the driver to find the length at the terminator copied above.
  param.indicator = SQL_NTS;
}

void RoutineCall::Set(std::size_t index, const SQL_TIMESTAMP_STRUCT& value) {
  At(index).timestamp = value;
  At(index).indicator = 0;
}

// Only the indicator changes, so the parameter stays NULL on every later execution until one of
// the Set overloads resets the indicator.
void RoutineCall::SetNull(std::size_t index) { At(index).indicator = SQL_NULL_DATA; }

void RoutineCall::Execute() {
  // Output indicators must not look like data-at-execution markers.
  for (auto& param : params_) {
    // SQL_LEN_DATA_AT_EXEC_OFFSET is -100, so SQL_NULL_DATA (-1) and SQL_NTS (-3) survive this
    // reset and only values at or below -100 are cleared.
    if (param->indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET) param->indicator = 0;
  }
  Check(SQLExecute(stmt_.get()), SQL_HANDLE_STMT, stmt_.get(), "SQLExecute of " + name_);
  // Without draining and closing, the next Execute on the same prepared statement would find a
  // cursor still open.
  FinishCall(stmt_.get());
}

// For an output parameter the driver writes SQL_NULL_DATA into the indicator, which is how a seek
// that found nothing shows up.
bool RoutineCall::IsNull(std::size_t index) const { return At(index).indicator == SQL_NULL_DATA; }

int RoutineCall::Int(std::size_t index) const { return At(index).int_value; }

double RoutineCall::Double(std::size_t index) const { return At(index).double_value; }

// Reads the buffer up to its first terminator, as the driver left it for output or as Set stored
// it for input.
std::string RoutineCall::Text(std::size_t index) const { return At(index).text; }

std::string RoutineCall::TimestampText(std::size_t index) const {
  return k27305::testing::TimestampText(At(index).timestamp);
}

}  // namespace k27305::testing
