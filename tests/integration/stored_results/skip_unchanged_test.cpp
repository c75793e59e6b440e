// A second import with OPTIONS\SKIP_UNCHANGED_VALUES = YES counts every value but writes only those that
// differ from what is stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "config/app_config.h"
#include "stored_results_fixture.h"
#include "stored_tables.h"

namespace k27305::testing {
namespace {

// The dump's tables by their "== database.table" heading.
std::map<std::string, std::string> Tables(const std::string& dump) {
  std::map<std::string, std::string> tables;
  std::istringstream lines(dump);
  std::string heading;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("== ", 0) == 0) {
      heading = line.substr(3, line.find(' ', 3) - 3);
    } else {
      tables[heading] += line + "\n";
    }
  }
  return tables;
}

bool IsAuditTrail(const std::string& table) {
  return table.size() > 3 && table.substr(table.size() - 3) == "_at";
}

using SkipUnchanged = StoredResultsTest;

// Each 15-minute and hourly slot holds one reading, which is skipped; each daily slot takes 6 readings in
// turn, of which only the last is what the slot holds, so the others are written again.
TEST_P(SkipUnchanged, SecondImportWritesOnlyWhatDiffers) {
  ImportStatistics first;
  ASSERT_TRUE(RunImport(&first));
  const auto after_first = Tables(DumpStoredResults(Db()));
  // A stored value changed by hand is put back.
  Db().Exec("NORTHWTP",
            "update dataddf set curvalue = 4321.5 where varid = 3 and datestamp = '2024-03-09 04:00:00'");

  AppConfig().item("OPTIONS\\SKIP_UNCHANGED_VALUES", "YES");
  ImportStatistics second;
  const bool ok = RunImport(&second);
  AppConfig().item("OPTIONS\\SKIP_UNCHANGED_VALUES", "NO");
  ASSERT_TRUE(ok);
  const auto after_second = Tables(DumpStoredResults(Db()));

  EXPECT_EQ(second.logical_writes, first.logical_writes);
  EXPECT_LT(second.physical_writes, first.physical_writes);
  ASSERT_EQ(after_second.size(), after_first.size());
  for (const auto& [table, rows] : after_first) {
    const std::string& now = after_second.at(table);
    if (!IsAuditTrail(table)) {
      EXPECT_EQ(now, rows) << table;
      continue;
    }
    // Audit trails keep their rows and gain the rewritten values' only.
    ASSERT_EQ(now.substr(0, rows.size()), rows) << table;
    const std::string added = now.substr(rows.size());
    if (table == "NORTHWTP.dataddf_at") {
      EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
      EXPECT_NE(added.find("|W|3|2024-03-09 04:00:00|"), std::string::npos) << added;
    } else if (table.find(".datadd") != std::string::npos) {
      EXPECT_EQ(added, "") << table;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SkipUnchanged, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
