#pragma once

#include <gtest/gtest.h>

#include <string>

#include "odbc_session.h"
#include "support/stand_ins.h"
#include "support/tessary_db.h"

namespace k27305::testing {

class StandInTest : public ::testing::TestWithParam<DbLayout> {
 protected:
  TessaryDb& Db() const { return StandIn(GetParam()); }
  std::string Facility() const { return Db().Facilities().front(); }
  OdbcSession FacilitySession() const { return OdbcSession(Db().FacilityOdbcConnectionString(Facility())); }
  OdbcSession RootSession() const { return OdbcSession(Db().RootOdbcConnectionString()); }
};

// A prepared "{call name(?,...)}" whose parameters are declared by one letter each, in order:
// t timestamp, i integer, d double, s text; lower case is input, upper case output.
class RoutineCall {
 public:
  RoutineCall(const OdbcSession& session, const std::string& name, const std::string& signature);

  void Set(std::size_t index, int value);
  void Set(std::size_t index, double value);
  void Set(std::size_t index, const std::string& text);
  void Set(std::size_t index, const SQL_TIMESTAMP_STRUCT& value);
  void SetNull(std::size_t index);

  // Executes, drains further results and closes the cursor, ready for the next execution.
  void Execute();

  bool IsNull(std::size_t index) const;
  int Int(std::size_t index) const;
  double Double(std::size_t index) const;
  std::string Text(std::size_t index) const;
  std::string TimestampText(std::size_t index) const;

 private:
  struct Param {
    char kind;
    SQLINTEGER int_value = 0;
    double double_value = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    char text[2001] = {};
    SQLLEN indicator = 0;
  };
  Param& At(std::size_t index);
  const Param& At(std::size_t index) const;

  std::string name_;
  std::vector<std::unique_ptr<Param>> params_;
  OdbcHandle stmt_;
};

}  // namespace k27305::testing
