#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "odbc/odbc_connection.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"

namespace k27305::testing {

// Points the program's configuration at the stand-in of the test's layout, runs silently with a log at full
// verbosity in a temporary program folder, and puts the process-wide state back afterwards.
class CatalogueTest : public ::testing::TestWithParam<DbLayout> {
 protected:
  void SetUp() override;
  void TearDown() override;

  TessaryDb& Db() const { return StandIn(GetParam()); }
  int InterfaceId() const { return Db().InterfaceId(); }
  // An open connection to the root schema, made the way the program makes it.
  OdbcConnection OpenRoot() const;
  void SetOption(std::string_view key, std::string_view value) const;
  // Whether the log holds a line ending in `message`.
  bool Logged(std::string_view message) const;

 private:
  TempFolder folder_{"k27305-catalogue"};
};

}  // namespace k27305::testing
