/*
 * Wraps two stored routines: one writes a daily comment for a date and variable, the other deletes
 * it. Their prepared statements are held in a Commands object created by Connect. Each write or
 * delete only rebinds its four or three parameters and executes, so the statements are reused
 * until Connect is called again. Calling either method before Connect throws logic_error.
 */
#include "target/comments_int.h"

#include <stdexcept>

#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/tessary_connection.h"
#include "target/value_table_common.h"

namespace k27305 {

struct CommentsInt::Commands {
  explicit Commands(OdbcConnection& cnn)
      : write(cnn, "{call WRITETBL_C(?,?,?,?)}"), remove(cnn, "{call deletecmts(?,?,?)}") {
    // date, varId, comment_in, audittuser
    DeclareParameters(write, {kInDate, kInInt, kInComment, kInUser});
    // date, varId, audituser
    DeclareParameters(remove, {kInDate, kInInt, kInUser});
  }

  OdbcStatement write;
  OdbcStatement remove;
};

CommentsInt::CommentsInt() = default;
CommentsInt::~CommentsInt() = default;

void CommentsInt::Connect(OdbcConnection& aCnn) {
  // The old statements are released before the new ones are prepared, so no two sets exist at
  // once. If preparing throws, the object is left unconnected.
  commands_.reset();
  commands_ = std::make_unique<Commands>(aCnn);
}

CommentsInt::Commands& CommentsInt::Ready() {
  if (!commands_) throw std::logic_error("CommentsInt is not connected");
  return *commands_;
}

void CommentsInt::WriteData(DateTime DateValue, int VarId, std::string_view Comment) {
  OdbcStatement& write = Ready().write;
  write.SetValue(0, DateValue);
  // The variable ID is widened to int64 for binding.
  write.SetValue(1, std::int64_t{VarId});
  write.SetValue(2, std::string(Comment));
  write.SetValue(3, GetAuditUser());
  write.Execute();
}

void CommentsInt::deletecmts(DateTime DateValue, int VarId) {
  OdbcStatement& remove = Ready().remove;
  remove.SetValue(0, DateValue);
  remove.SetValue(1, std::int64_t{VarId});
  remove.SetValue(2, GetAuditUser());
  remove.Execute();
}

void CommentsInt::Seekcmts(DateTime, int, std::string&, std::string*, DateTime*) {}

}  // namespace k27305
