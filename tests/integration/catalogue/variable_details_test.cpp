// The details shown when picking variables, read per facility, and the names of the collector time zones.

#include "target/variable_details.h"

#include <gtest/gtest.h>

#include "catalogue_fixture.h"
#include "log/app_log.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "target/common_var_gatherer.h"
#include "target/time_zone_name.h"

namespace k27305::testing {
namespace {

class VariableDetailsTest : public CatalogueTest {
 protected:
  static CommonVarGatherer Listing(std::initializer_list<std::pair<const char*, int>> variables) {
    CommonVarGatherer gatherer;
    for (const auto& [facility, varid] : variables) gatherer.ADHOCAddVariable(facility, varid);
    return gatherer;
  }
};

TEST_P(VariableDetailsTest, ReadsEveryListedVariableWithItsLocationPathAndNothingElse) {
  const std::optional<VariableDetailsByFacility> read =
      ReadVariableDetails(Listing({{"FAC1", 1}, {"FAC1", 4}, {"FAC1", 12}, {"FAC1", 999}, {"FAC2", 3}}));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  const FacilityVariableDetails& fac1 = read->at("FAC1");
  // 2 and 3 lie inside the range that is read but were not asked for; 999 has no row.
  EXPECT_EQ(fac1.size(), 3u);
  EXPECT_FALSE(fac1.contains(2));
  EXPECT_FALSE(fac1.contains(999));

  const VariableDetails& daily = fac1.at(1);
  EXPECT_EQ(daily.number, "101");
  EXPECT_EQ(daily.name, "Daily value");
  EXPECT_EQ(daily.units, "mg/L");
  EXPECT_EQ(daily.frequency, "Day");
  EXPECT_EQ(daily.kind, "Parameter");
  EXPECT_EQ(daily.decimals, "2");
  EXPECT_EQ(daily.description, "FAC1 variable 1");
  EXPECT_FALSE(daily.lims_test.empty());
  // The sample data names each variable's source location after its place in the location tree.
  EXPECT_EQ(daily.location, daily.lims_loc);
  EXPECT_NE(daily.location.find('\\'), std::string::npos);

  EXPECT_EQ(fac1.at(4).frequency, "15 Minutes");
  EXPECT_EQ(fac1.at(12).lims_ud1, "UD1A");
  EXPECT_EQ(fac1.at(12).lims_ud3, "UD3A");
  EXPECT_EQ(read->at("FAC2").at(3).kind, "Text Parameter");
  EXPECT_EQ(read->at("FAC2").at(3).description, "FAC2 variable 3");
}

TEST_P(VariableDetailsTest, DecimalPlacesShowNotFixedAndEmptyAsZero) {
  ScopedChange not_fixed(Db(), "FAC1", "update vardesc set decplaces = 9999 where varid = 5",
                         "update vardesc set decplaces = 2 where varid = 5");
  ScopedChange empty(Db(), "FAC1", "update vardesc set decplaces = null where varid = 6",
                     "update vardesc set decplaces = 2 where varid = 6");
  const std::optional<VariableDetailsByFacility> read =
      ReadVariableDetails(Listing({{"FAC1", 5}, {"FAC1", 6}}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->at("FAC1").at(5).decimals, "Not Fixed");
  EXPECT_EQ(read->at("FAC1").at(6).decimals, "0");
}

TEST_P(VariableDetailsTest, AFacilityThatCannotBeOpenedKeepsEmptyDetailsAndIsReported) {
  const std::optional<VariableDetailsByFacility> read =
      ReadVariableDetails(Listing({{"NOSUCHFAC", 1}, {"FAC2", 1}}));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->contains("NOSUCHFAC"));
  EXPECT_EQ(read->at("FAC2").size(), 1u);
  EXPECT_NE(ReadWholeFile(AppLog().CurrentFileName())
                .find("Unable to read the variable details of facility NOSUCHFAC: "),
            std::string::npos);
}

TEST_P(VariableDetailsTest, WithoutUsableConnectionSettingsNothingIsRead) {
  SetOption("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "7");
  EXPECT_FALSE(ReadVariableDetails(Listing({{"FAC1", 1}})));
}

TEST_P(VariableDetailsTest, TimeZoneNamesComeFromTheTimeZoneTable) {
  OdbcConnection root = OpenRoot();
  EXPECT_EQ(ReadTimeZoneName(root, 1), "Eastern Standard Time");
  EXPECT_EQ(ReadTimeZoneName(root, 2), "Coordinated Universal Time");
  EXPECT_FALSE(ReadTimeZoneName(root, 99));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, VariableDetailsTest,
                         ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305::testing
