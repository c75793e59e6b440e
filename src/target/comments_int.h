#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "util/date_time.h"

namespace k27305 {

class OdbcConnection;

// Writes and deletes the daily comments of a facility through its routines, prepared once on the connection
// and reused. Failures of a routine throw (OdbcError). The object must be destroyed before its connection is
// closed.
class CommentsInt {
 public:
  CommentsInt();
  ~CommentsInt();
  CommentsInt(const CommentsInt&) = delete;
  CommentsInt& operator=(const CommentsInt&) = delete;

  void Connect(OdbcConnection& aCnn);
  void WriteData(DateTime DateValue, int VarId, std::string_view Comment);
  void deletecmts(DateTime DateValue, int VarId);
  // Daily comments are never read back: this leaves the outputs alone and NoMatch() true.
  void Seekcmts(DateTime DateValue, int VarId, std::string& Comment, std::string* AUDITUSER = nullptr,
                DateTime* AUDITTIMESTAMP = nullptr);
  bool NoMatch() const { return no_match_; }

 private:
  struct Commands;
  Commands& Ready();

  std::unique_ptr<Commands> commands_;
  bool no_match_ = true;
};

}  // namespace k27305
