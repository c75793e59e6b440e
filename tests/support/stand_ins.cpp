#include "support/stand_ins.h"

#include <exception>
#include <utility>

namespace k27305::testing {

TessaryDb& StandIn(DbLayout layout) {
  if (layout == DbLayout::SqlServer) {
    static TessaryDb sql_server(DbLayout::SqlServer, "test");
    return sql_server;
  }
  static TessaryDb oracle(DbLayout::Oracle, "test");
  return oracle;
}

std::string LayoutName(const ::testing::TestParamInfo<DbLayout>& info) {
  return info.param == DbLayout::SqlServer ? "SqlServer" : "Oracle";
}

ScopedChange::ScopedChange(const TessaryDb& db, std::string target, const std::string& change,
                           std::string undo)
    : db_(db), target_(std::move(target)), undo_(std::move(undo)) {
  db_.Exec(target_, change);
}

// A failed undo is reported as a test failure rather than thrown, since a throwing destructor
// would end the program.
ScopedChange::~ScopedChange() {
  try {
    db_.Exec(target_, undo_);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "cannot undo a test's change (" << undo_ << "): " << error.what();
  }
}

}  // namespace k27305::testing
