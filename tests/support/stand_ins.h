#pragma once
// The stand-in databases that a test program shares between its tests.

#include <gtest/gtest.h>

#include <string>

#include "support/tessary_db.h"

namespace k27305::testing {

// One stand-in with the "test" data set per layout for the whole test program, started on first use.
TessaryDb& StandIn(DbLayout layout);

// "SqlServer" or "Oracle": the name of a test run on that layout.
std::string LayoutName(const ::testing::TestParamInfo<DbLayout>& info);

// Runs a statement now and its undo when the scope ends, so that a test leaves the shared data as it found
// it.
class ScopedChange {
 public:
  ScopedChange(const TessaryDb& db, std::string target, const std::string& change, std::string undo);
  ~ScopedChange();
  ScopedChange(const ScopedChange&) = delete;
  ScopedChange& operator=(const ScopedChange&) = delete;

 private:
  const TessaryDb& db_;
  std::string target_;
  std::string undo_;
};

}  // namespace k27305::testing
