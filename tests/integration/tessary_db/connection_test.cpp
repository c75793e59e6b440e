// Connecting to the stand-in, its logins and data set, the super-user check, and an outage.

#include <gtest/gtest.h>

#include "stand_in.h"

namespace k27305::testing {
namespace {

class Connections : public StandInTest {};

TEST_P(Connections, RootAndEveryFacilityOpenWithTheirConnectionStrings) {
  EXPECT_EQ(RootSession().Select("select count(*) from facility").at(0).at(0), "2");
  for (const std::string& facility : Db().Facilities()) {
    const OdbcSession session(Db().FacilityOdbcConnectionString(facility));
    EXPECT_EQ(session
                  .Select("Select count(*) from Vardesc where G2_Interface_ID = " +
                          std::to_string(Db().InterfaceId()) + " and G2_Enabled = -1")
                  .at(0)
                  .at(0),
              "12")
        << facility;
  }
}

TEST_P(Connections, ProviderAliasAndCustomizationReachTheServer) {
  // What a configuration's provider, data source and customization become in an ODBC string.
  const std::string target = Db().DbType() == 2 ? "Server=" + Db().DataSource() + ";Database=QENROOT;UID=REDOZA"
                                                : "DBQ=" + Db().DataSource() + ";UID=QENROOT";
  const OdbcSession session("Driver={" + Db().Provider() + "};" + target + ";PWD=" + Db().Password() + ";" +
                            Db().Customization());
  EXPECT_EQ(session.Select("select count(*) from g2_server").at(0).at(0), "2");
}

TEST_P(Connections, WrongPasswordIsRefusedWithTheServersReason) {
  std::string connection = Db().RootOdbcConnectionString();
  connection.replace(connection.find("PWD="), std::string::npos, "PWD=not-the-password");
  try {
    OdbcSession session(connection);
    FAIL() << "connected with a wrong password";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("password authentication failed"), std::string::npos) << error.what();
  }
}

TEST_P(Connections, SuperUserCheckComparesSaltedHashes) {
  struct Case {
    std::string user;
    std::string password;
    int valid;
  };
  const std::vector<Case> cases = {
      {"ADMIN", "admin-pass", 1}, {" admin ", "admin-pass", 1}, {"ADMIN", "Admin-pass", 0},
      {"ADMIN", "", 0},           {"VIEWER", "viewer-pass", 0}, {"NOBODY", "admin-pass", 0},
  };
  const OdbcSession root = RootSession();
  RoutineCall check(root, "CHECKSUPERUSER", "ssI");
  for (const Case& c : cases) {
    check.Set(0, c.user);
    check.Set(1, c.password);
    check.Execute();
    EXPECT_EQ(check.Int(2), c.valid) << "'" << c.user << "' / '" << c.password << "'";
  }
  EXPECT_EQ(Db().Query("QENROOT", "select count(distinct pwhash), bool_and(pwhash like '$2a$%') from qenusers"),
            "2|t");
}

TEST_P(Connections, ServerStoppedAndStartedAgainKeepsItsDataAndPort) {
  const int port = Db().Port();
  Db().Exec(Facility(), "update settings set curvalue = '2001-02-03 00:00:00' where setting = 'LockDate'");
  Db().StopServer();
  EXPECT_THROW(RootSession(), std::runtime_error);
  Db().StartServer();
  EXPECT_EQ(Db().Port(), port);
  EXPECT_EQ(FacilitySession().Select("Select curvalue from Settings Where Setting = 'LockDate'").at(0).at(0),
            "2001-02-03 00:00:00");
  Db().Exec(Facility(), "update settings set curvalue = '2000-01-01 00:00:00' where setting = 'LockDate'");
}

TEST_P(Connections, TestDataSetHoldsEveryTypeFamilyAndTheCollectors) {
  EXPECT_EQ(Db().Query(Facility(), "select string_agg(vartype, '' order by varid) from vardesc"), "PCTFH43519XPPP");
  EXPECT_EQ(Db().Query(Facility(), "select lims_loc || ' ' || lims_test from vardesc where varid in (1, 5, 12) "
                                   "order by varid"),
            "Plant 1\\Loc 1.1 Parameter 1\nPlant 1\\Loc 1.2 Parameter 1\nPlant 1\\Loc 1.3 Parameter 4");
  EXPECT_EQ(Db().Query("QENROOT", "select interface_id, enabled, lu_id, lu_version from g2_server order by 1"),
            "1|-1|27305|8.0.2\n2|0|27305|8.0.1");
}

TEST_P(Connections, FixtureQueryNamesTheFailure) {
  try {
    Db().Query(Facility(), "select * from no_such_table");
    FAIL() << "bad SQL was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no_such_table"), std::string::npos) << error.what();
  }
  EXPECT_THROW(Db().Query("NOWHERE", "select 1"), std::invalid_argument);
  EXPECT_EQ(Db().Query("qenroot", "select 1, null, 'a' union all select 2, 'b', 'c'"), "1||a\n2|b|c");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Connections, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
