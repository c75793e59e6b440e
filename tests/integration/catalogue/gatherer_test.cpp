// Gathering facilities and variables of the collector, the additional-information columns and the
// collector row with its time-zone offset, in both database layouts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "catalogue_fixture.h"
#include "odbc/column_values.h"
#include "target/common_var_gatherer.h"
#include "util/text.h"
#include "util/time_utils.h"

namespace k27305::testing {
namespace {

// Fixture for the gatherer tests, adding a walk over the facility and variable cursors and a
// standard read of the collector's variables.
class Gathering : public CatalogueTest {
 protected:
  // facility -> variables, as the cursor walks them.
  static std::map<std::string, std::vector<int>> Walk(CommonVarGatherer& gatherer) {
    // Keys the map by facility, so facilities come out sorted while each facility's variables stay
    // in cursor order; a visited facility with no variables still gets an empty entry.
    std::map<std::string, std::vector<int>> seen;
    // The inner loop has no start of its own: it relies on MoveFirst and MoveNext_Facility placing
    // the variable cursor on the current facility's first variable.
    for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
      auto& variables = seen[gatherer.Current_Facility()];
      for (; !gatherer.EOF_Variable(); gatherer.MoveNext_Variable())
        variables.push_back(gatherer.Current_Variable());
    }
    return seen;
  }

  CommonVarGatherer Gather() {
    CommonVarGatherer gatherer;
    OdbcConnection root = OpenRoot();
    // Reads with a root connection made as the program makes it; a failed read fails the test
    // without ending it.
    EXPECT_TRUE(gatherer.ReadCorvaneTessary(InterfaceId(), root));
    return gatherer;
  }
};

// Variables 1 to 12 are enabled for this collector in both facilities.
const std::vector<int> kEnabledVariables = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST_P(Gathering, ListsTheEnabledVariablesOfTheCollectorInEveryFacility) {
  CommonVarGatherer gatherer = Gather();
  EXPECT_EQ(gatherer.TotalFacility(), 2);
  EXPECT_EQ(gatherer.TotalVariable(), 24);
  EXPECT_EQ(gatherer.CollectorID(), InterfaceId());
  // The facility name matches regardless of case, and the list is the variable ids, each preceded
  // by a comma.
  EXPECT_EQ(gatherer.FacilityVariables("fac1"), ",1,2,3,4,5,6,7,8,9,10,11,12");
  EXPECT_EQ(gatherer.FacilityName("FAC2"), "Test Facility 2");
  const auto seen = Walk(gatherer);
  EXPECT_EQ(seen, (std::map<std::string, std::vector<int>>{{"FAC1", kEnabledVariables},
                                                           {"FAC2", kEnabledVariables}}));
}

TEST_P(Gathering, FacilityLimitIsComparedAsAValue) {
  struct Case {
    std::string limit;
    std::vector<std::string> facilities;
  };
  // The limit matches regardless of case, and an unknown facility gives nothing. A limit holding
  // quotes matches no facility at all, so it is compared as one whole value rather than read as
  // part of the statement.
  const std::vector<Case> cases = {
      {"fac2", {"FAC2"}},
      {"NOSUCH", {}},
      {"FAC1' or '1'='1", {}},
  };
  for (const Case& c : cases) {
    SetOption("OPTIONS\\NOIU\\LIMITFACILITY", c.limit);
    CommonVarGatherer gatherer = Gather();
    std::vector<std::string> facilities;
    for (const auto& [facility, variables] : Walk(gatherer)) facilities.push_back(facility);
    EXPECT_EQ(facilities, c.facilities) << "limit '" << c.limit << "'";
    EXPECT_EQ(gatherer.TotalFacility(), static_cast<int>(c.facilities.size())) << "limit '" << c.limit << "'";
    // The log shows the limit as upper-cased ASCII, whatever case it was written in.
    EXPECT_TRUE(Logged("Limiting gathering variables to facility: " + UpperAscii(c.limit))) << c.limit;
  }
}

TEST_P(Gathering, NothingGatheredLeavesTheCursorBeforeTheStart) {
  SetOption("OPTIONS\\NOIU\\LIMITFACILITY", "NOSUCH");
  CommonVarGatherer gatherer = Gather();
  // With nothing gathered, MoveFirst leaves both cursors at their end and the current facility
  // empty.
  gatherer.MoveFirst();
  EXPECT_EQ(gatherer.TotalFacility(), 0);
  EXPECT_TRUE(gatherer.EOF_Facility());
  EXPECT_TRUE(gatherer.EOF_Variable());
  EXPECT_EQ(gatherer.Current_Facility(), "");
}

TEST_P(Gathering, FacilityWithoutEnabledVariablesIsNeverVisited) {
  // Disables every enabled FAC2 variable; the undo enables all but variable 13, which the data set
  // keeps disabled.
  const ScopedChange disabled(Db(), "FAC2", "update vardesc set g2_enabled = 0 where g2_enabled = -1",
                              "update vardesc set g2_enabled = -1 where varid <> 13");
  CommonVarGatherer gatherer = Gather();
  EXPECT_EQ(gatherer.TotalFacility(), 1);
  EXPECT_EQ(gatherer.FacilityVariables("FAC2"), "");
  EXPECT_EQ(Walk(gatherer), (std::map<std::string, std::vector<int>>{{"FAC1", kEnabledVariables}}));
}

TEST_P(Gathering, FacilityThatCannotBeReachedContributesNothing) {
  // Adds a facility row whose database does not exist: it counts toward neither the facility total
  // nor the variables, yet its name is still known.
  const ScopedChange added(Db(), "QENROOT",
                           "insert into facility (filename, name) values ('nosuch', 'No database')",
                           "delete from facility where filename = 'nosuch'");
  CommonVarGatherer gatherer = Gather();
  EXPECT_EQ(gatherer.TotalFacility(), 2);
  EXPECT_EQ(gatherer.TotalVariable(), 24);
  EXPECT_EQ(gatherer.FacilityVariables("NOSUCH"), "");
  EXPECT_EQ(gatherer.FacilityName("NOSUCH"), "No database");
}

TEST_P(Gathering, AdditionalInformationColumnsCarryTypeAndTextLength) {
  CommonVarGatherer gatherer = Gather();
  // A database of type 1 reports its text columns as VARCHAR2, the other layout as VARCHAR.
  const std::string text_type = Db().DbType() == 1 ? "VARCHAR2" : "VARCHAR";
  // Each column maps to its type and text length joined by a tab; the number column has an empty
  // length.
  const std::map<std::string, std::string> expected = {
      {"SAMPLER", text_type + "\t50"},
      {"LABREF", text_type + "\t30"},
      {"REMARK", text_type + "\t255"},
      {"TEMPERATURE", "FLOAT\t"},
  };
  for (const std::string facility : {"FAC1", "fac2"}) {
    const HashTable<std::string>* columns = gatherer.AdditionalInfoColumns(facility);
    ASSERT_NE(columns, nullptr) << facility;
    std::map<std::string, std::string> found;
    columns->ForEach([&found](const std::string& name, const std::string& type) { found[name] = type; });
    EXPECT_EQ(found, expected) << facility;
  }
  // An unknown facility has no column table at all rather than an empty one.
  EXPECT_EQ(gatherer.AdditionalInfoColumns("NOSUCH"), nullptr);
}

TEST_P(Gathering, CollectorRowIsReadWithTrimmedTextsAndDefaultsForNulls) {
  CommonVarGatherer gatherer;
  OdbcConnection root = OpenRoot();
  // The clock is fixed so that the time-zone offsets read with the row do not depend on when the
  // test runs.
  const ManualClock clock(DateTime::FromParts(2024, 7, 1, 12));
  ASSERT_TRUE(gatherer.ReadAboutCollector(InterfaceId(), root, clock));
  EXPECT_EQ(gatherer.CollectorID(), InterfaceId());
  EXPECT_EQ(gatherer.CollectorName(), "Nimbra Laboratory Import");
  EXPECT_EQ(gatherer.CollectorDescription(), "Laboratory results from the Nimbra cloud");
  EXPECT_TRUE(gatherer.CollectorEnabled());
  EXPECT_EQ(gatherer.CollectorWriteAsUser(), "NIMBRA");
  EXPECT_EQ(gatherer.CollectorChangedAuditUSer(), "ADMIN");
  EXPECT_EQ(gatherer.CollectorChangedTimeStamp(), DateTime::FromParts(2024, 1, 15, 9, 30));
  EXPECT_EQ(gatherer.CollectorTimeZoneID(), 2);
  EXPECT_EQ(gatherer.CollectorTimeZoneOffset(), 0);
  EXPECT_EQ(gatherer.CollectorDateAdjust(), 0);

  // CopyCollectorInfo carries the collector's name, write-as user, change time stamp and id over
  // to another gatherer.
  CommonVarGatherer copy;
  copy.CopyCollectorInfo(gatherer);
  EXPECT_EQ(copy.CollectorName(), gatherer.CollectorName());
  EXPECT_EQ(copy.CollectorWriteAsUser(), "NIMBRA");
  EXPECT_EQ(copy.CollectorChangedTimeStamp(), gatherer.CollectorChangedTimeStamp());
  EXPECT_EQ(copy.CollectorID(), InterfaceId());

  // The second collector gets a padded name and nulls for write-as user, audit time stamp and date
  // adjustment; these read back as trimmed text, empty text, an unset date and 0.
  const ScopedChange blanks(Db(), "QENROOT",
                            "update g2_server set name = '  Retired  ', override_audituser = null, "
                            "audittimestamp = null, collector_dateadjust = null where interface_id = " +
                                std::to_string(InterfaceId() + 1),
                            "update g2_server set name = 'Retired Laboratory Import', audittimestamp = "
                            "'2023-05-01 08:00:00', collector_dateadjust = 0 where interface_id = " +
                                std::to_string(InterfaceId() + 1));
  ASSERT_TRUE(gatherer.ReadAboutCollector(InterfaceId() + 1, root, clock));
  EXPECT_EQ(gatherer.CollectorName(), "Retired");
  EXPECT_FALSE(gatherer.CollectorEnabled());
  EXPECT_EQ(gatherer.CollectorWriteAsUser(), "");
  EXPECT_FALSE(gatherer.CollectorChangedTimeStamp().IsSet());
  EXPECT_EQ(gatherer.CollectorDateAdjust(), 0);

  // An interface id without a row makes the read fail.
  EXPECT_FALSE(gatherer.ReadAboutCollector(999, root, clock));
}

// Restores the TZ environment variable when the scope ends.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Remembers the previous TZ, if there was one, before replacing it.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    // An empty old_ means TZ was unset before, so it is removed again rather than set to some
    // value.
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST_P(Gathering, TimeZoneOffsetFollowsTheCollectorZoneAndTheComputerZone) {
  // Berlin is 60 minutes ahead of UTC in winter and 120 in summer, the computer offsets the cases
  // expect.
  const ScopedTimeZone computer("Europe/Berlin");
  const std::string id = std::to_string(InterfaceId());
  // Adds zone 3 with a 2024 row of biases -600 and -660 and two change dates; the undo puts the
  // collector back on zone 2 and removes zone 3.
  const ScopedChange zone(Db(), "QENROOT",
                          "insert into qentimezone values (3, 'AUS Eastern Standard Time'); "
                          "insert into qentimezone_bias values (3, 2024, -600, -660, '2024-04-07 03:00:00', "
                          "'2024-10-06 02:00:00')",
                          "update g2_server set collector_qentimezoneid = 2 where interface_id = " + id +
                              "; delete from qentimezone_bias where qentimezoneid = 3; "
                              "delete from qentimezone where qentimezoneid = 3");
  struct Case {
    int zone;
    DateTime now;
    double collector_offset;
    double computer_offset;
  };
  // The collector offset is the bias with its sign turned, -660 giving 660. Both change instants
  // of zone 1 already count for the new period, and a year with no row gives 0. Zone 3 gives 660
  // before 2024-04-07 and after 2024-10-06, but 600 between them.
  const std::vector<Case> cases = {
      {1, DateTime::FromParts(2024, 1, 15, 12), -300, 60},
      {1, DateTime::FromParts(2024, 7, 1, 12), -240, 120},
      {1, DateTime::FromParts(2024, 3, 10, 2), -240, 60},  // the daylight start itself
      {1, DateTime::FromParts(2024, 11, 3, 2), -300, 60},  // the standard start itself
      {1, DateTime::FromParts(2060, 7, 1, 12), 0, 120},    // no row for that year
      {2, DateTime::FromParts(2024, 7, 1, 12), 0, 120},
      {3, DateTime::FromParts(2024, 1, 15, 12), 660, 60},  // southern summer
      {3, DateTime::FromParts(2024, 7, 1, 12), 600, 120},
      {3, DateTime::FromParts(2024, 12, 1, 12), 660, 60},
  };
  OdbcConnection root = OpenRoot();
  for (const Case& c : cases) {
    // Each case points the collector at its zone before a fresh gatherer reads the row at the
    // case's time.
    Db().Exec("QENROOT", "update g2_server set collector_qentimezoneid = " + std::to_string(c.zone) +
                             " where interface_id = " + id);
    CommonVarGatherer gatherer;
    ASSERT_TRUE(gatherer.ReadAboutCollector(InterfaceId(), root, ManualClock(c.now)));
    const std::string name = "zone " + std::to_string(c.zone) + " at " + c.now.Format("yyyy-mm-dd hh:nn");
    EXPECT_EQ(gatherer.CollectorTimeZoneID(), c.zone) << name;
    EXPECT_EQ(gatherer.CollectorTimeZoneOffset(), c.collector_offset) << name;
    EXPECT_EQ(gatherer.InterfaceTimezoneOffset(), c.computer_offset) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, Gathering, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
