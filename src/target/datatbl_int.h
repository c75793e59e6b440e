#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "target/value_table_common.h"
#include "util/date_time.h"

namespace k27305 {

class OdbcConnection;

// Reads and writes the daily values (DATATBL) of a facility through its routines, prepared once on the
// connection and reused. Failures of a routine throw (OdbcError). The object must be destroyed before its
// connection is closed.
class DatatblInt {
 public:
  DatatblInt();
  ~DatatblInt();
  DatatblInt(const DatatblInt&) = delete;
  DatatblInt& operator=(const DatatblInt&) = delete;

  // Binds the open connection and prepares the routine calls.
  void Connect(OdbcConnection& aCnn);

  // The value stored for the day. When there is none, NoMatch() becomes true and the outputs are left as
  // they were.
  void SeekDateVarId(DateTime DateValue, int VarId, double& Value, std::string& TextValue,
                     std::string* AUDITUSER = nullptr, DateTime* AUDITTIMESTAMP = nullptr, int* FORCED = nullptr,
                     int* Status = nullptr);
  // The same seek with the stored columns as they are (NULLs kept); none when there is no value.
  std::optional<StoredValue> SeekStored(DateTime DateValue, int VarId) { return SeekRow(DateValue, VarId); }
  void deletedtbl(DateTime DateValue, int VarId);
  void WriteData(DateTime DateValue, int VarId, double Value, std::string_view TextValue, int Status = 0);
  void SetForced(DateTime DateValue, int VarId, int FORCED);
  // Rewrites the day's value with a new status when it has another one.
  void SetStatus(DateTime DateValue, int VarId, int Status);

  bool NoMatch() const { return no_match_; }

 private:
  struct Commands;

  Commands& Ready();
  std::optional<StoredValue> SeekRow(DateTime DateValue, int VarId);
  void WriteRow(DateTime DateValue, int VarId, std::optional<double> value, std::string_view text, int status);

  std::unique_ptr<Commands> commands_;
  bool no_match_ = true;
};

}  // namespace k27305
