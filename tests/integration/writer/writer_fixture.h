#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/temp_folder.h"
#include "support/stand_ins.h"
#include "support/tessary_db.h"
#include "target/common_facility_writer.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/hash_table.h"

namespace k27305::testing {

// Points the program's connection settings at the stand-in of the test's layout, logs into a temporary folder
// and empties the tables that the writer touches, so that every test starts from the sample data.
class WriterTest : public ::testing::TestWithParam<DbLayout> {
 protected:
  static constexpr std::string_view kFacility = "FAC1";

  void SetUp() override;
  void TearDown() override;

  TessaryDb& Db() const { return StandIn(GetParam()); }
  // Rows joined by "\n", columns by "|", NULL as empty text.
  std::string Query(std::string_view sql) const;
  void Exec(std::string_view sql) const;

  // A writer for the facility with a lock date long ago, on the test's clock.
  std::unique_ptr<CommonFacilityWriter> NewWriter() const;
  bool WriteValue(CommonFacilityWriter& writer, std::string_view type, int var, DateTime when, double value,
                  int approval = 1, const HashTable<std::string>* fields = nullptr) const;
  // Whether the log of this test holds the line.
  bool Logged(std::string_view line) const;

  ManualClock clock_{DateTime::FromParts(2024, 3, 14, 15, 30)};
  TempFolder folder_{"k27305-writer"};
};

}  // namespace k27305::testing
