// What an import stores is fixed row by row in golden files: every table that a first import of a small bench
// workload writes, and the same tables after a second import of the same window, in both database layouts.
// After a change that is meant to change stored results, run this program with K27305_UPDATE_GOLDEN=1 to
// write the files anew, and review their difference.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "stored_results_fixture.h"
#include "stored_tables.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

const std::string kGoldenFile =
    std::string(K27305_SOURCE_DIR) + "/tests/integration/stored_results/golden/first_and_second_import.txt";

// The first line where the two texts differ, with its number, or empty when they are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream want(expected);
  std::istringstream got(actual);
  std::string want_line;
  std::string got_line;
  for (int number = 1;; ++number) {
    const bool more_wanted = static_cast<bool>(std::getline(want, want_line));
    const bool more_got = static_cast<bool>(std::getline(got, got_line));
    if (!more_wanted && !more_got) return "";
    if (!more_wanted || !more_got || want_line != got_line) {
      return "line " + std::to_string(number) + ": expected '" + (more_wanted ? want_line : "<end>") +
             "', stored '" + (more_got ? got_line : "<end>") + "'";
    }
  }
}

using GoldenDump = StoredResultsTest;

TEST_P(GoldenDump, FirstAndSecondImportStoreTheGoldenRows) {
  ASSERT_TRUE(RunImport()) << "first import";
  const std::string first = DumpStoredResults(Db());
  ASSERT_TRUE(RunImport()) << "second import";
  const std::string second = DumpStoredResults(Db());
  const std::string dump = "# after the first import\n" + first + "# after the second import\n" + second;

  const std::string& path = kGoldenFile;
  if (const char* update = std::getenv("K27305_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    WriteWholeFile(path, dump);
    GTEST_SKIP() << "wrote " << path;
  }
  const std::string golden = ReadWholeFile(path);
  ASSERT_FALSE(golden.empty()) << "no golden file " << path;
  EXPECT_EQ(FirstDifference(golden, dump), "") << "stored rows differ from " << path;
}

INSTANTIATE_TEST_SUITE_P(Layouts, GoldenDump, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
