// SQL written for SQL Server and for Oracle runs unchanged on the stand-in.

#include <gtest/gtest.h>

#include <set>

#include "stand_in.h"

namespace k27305::testing {
namespace {

class Dialects : public StandInTest {};

std::set<std::string> RowsAsText(const std::vector<Row>& rows) {
  std::set<std::string> texts;
  for (const Row& row : rows) {
    std::string text;
    for (const auto& value : row) text += (text.empty() ? "" : "|") + value.value_or("NULL");
    texts.insert(text);
  }
  return texts;
}

TEST_P(Dialects, CatalogueQueriesListTheAdditionalInformationColumns) {
  struct Case {
    std::string dialect;
    std::string sql;
    std::set<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"SQL Server",
       "SELECT c.name, t.name type, c.length FROM syscolumns c, systypes t, sysobjects o WHERE o.name = 'DATATBL_I' "
       "AND o.id = c.id AND c.xtype = t.xtype and c.name <> 'AUDITUSER' and c.name <> 'AUDITTIMESTAMP' and c.name "
       "<> 'DATESTAMP' and c.name <> 'VARID' and t.name <> 'sysname' order by c.id",
       {"SAMPLER|varchar|50", "LABREF|varchar|30", "REMARK|varchar|255", "TEMPERATURE|float|8"}},
      {"Oracle",
       "SELECT column_name name, data_type type, data_length length FROM user_tab_columns WHERE "
       "table_name='DATATBL_I' and column_name <> 'AUDITUSER' and column_name <> 'AUDITTIMESTAMP' and column_name "
       "<> 'DATESTAMP' and column_name  <> 'VARID'",
       {"SAMPLER|VARCHAR2|50", "LABREF|VARCHAR2|30", "REMARK|VARCHAR2|255", "TEMPERATURE|FLOAT|22"}},
  };
  const OdbcSession session = FacilitySession();
  for (const Case& c : cases) {
    EXPECT_EQ(RowsAsText(session.Select(c.sql)), c.expected) << c.dialect;
  }
  // Only the connection's own schema is listed.
  EXPECT_TRUE(RootSession().Select(cases[1].sql).empty());
}

TEST_P(Dialects, ServerClockAnswersBothDialectsAndTheClockRoutine) {
  const OdbcSession session = FacilitySession();
  for (const std::string sql : {"SELECT GETDATE()", "SELECT SYSDATE FROM DUAL"}) {
    const std::vector<Row> rows = session.Select(sql);
    ASSERT_EQ(rows.size(), 1u) << sql;
    ASSERT_TRUE(rows[0][0].has_value()) << sql;
    EXPECT_EQ(rows[0][0]->size(), 19u) << sql << " gave " << *rows[0][0];  // whole seconds
  }
  EXPECT_EQ(session.Select("SELECT abs(extract(epoch from GETDATE() - localtimestamp)) < 2")[0][0], "1");

  const OdbcSession root = RootSession();
  RoutineCall clock(root, "GETSERVERTIME", "T");
  clock.Execute();
  EXPECT_FALSE(clock.IsNull(0));
}

TEST_P(Dialects, OracleDateLiteralsKeepTheWallClockTime) {
  struct Case {
    std::string literal;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"05-Jan-2024 01:30:00 PM", "2024-01-05 13:30:00"},
      {"05-Jan-2024 12:00:00 AM", "2024-01-05 00:00:00"},
      {"05-Jan-2024 12:15:59 PM", "2024-01-05 12:15:59"},
      {"10-Mar-2024 02:30:00 AM", "2024-03-10 02:30:00"},  // inside a daylight-saving gap
      {"03-Nov-2024 01:30:00 AM", "2024-11-03 01:30:00"},  // inside a repeated hour
  };
  const OdbcSession session = FacilitySession();
  session.Execute("SET TIME ZONE 'America/New_York'");
  for (const Case& c : cases) {
    const std::vector<Row> rows =
        session.Select("SELECT TO_DATE('" + c.literal + "','dd-Mon-yyyy HH:MI:SS AM') FROM DUAL");
    EXPECT_EQ(rows.at(0).at(0).value_or("NULL"), c.expected) << c.literal;
  }
}

TEST_P(Dialects, QuotedSettingsViewIsReadAndUpdatedLikeTheTable) {
  const OdbcSession session = FacilitySession();
  EXPECT_EQ(session.Select("SELECT * from \"SETTINGS\" where Setting like 'LBXREF%'").size(), 2u);

  OdbcHandle stmt = session.NewStatement();
  std::string sql = "UPDATE \"SETTINGS\" SET CurValue = ? WHERE Setting = 'QUILLET-SAMPLENUM-FORMAT'";
  Check(SQLPrepare(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), sql);
  char value[] = "YYYYSSSSS";
  SQLLEN indicator = SQL_NTS;
  Check(SQLBindParameter(stmt.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 2000, 0, value, sizeof value,
                         &indicator),
        SQL_HANDLE_STMT, stmt.get(), "bind");
  Check(SQLExecute(stmt.get()), SQL_HANDLE_STMT, stmt.get(), sql);
  SQLLEN count = 0;
  SQLRowCount(stmt.get(), &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(session.Select("Select CURVALUE From SETTINGS Where SETTING = 'QUILLET-SAMPLENUM-FORMAT'").at(0).at(0),
            "YYYYSSSSS");
  session.Execute("UPDATE \"SETTINGS\" SET CurValue = 'yymmdd-ssss' WHERE Setting = 'QUILLET-SAMPLENUM-FORMAT'");

  EXPECT_EQ(session.Execute("INSERT INTO \"SETTINGS\" (Setting, CurValue) VALUES ('LBXREF_9', 'PLANT9\\CLB:Other')"),
            1);
  EXPECT_EQ(session.Execute("DELETE FROM \"SETTINGS\" WHERE Setting = 'LBXREF_9'"), 1);
}

TEST_P(Dialects, StatementsOfTheProgramRunAsWritten) {
  const std::vector<std::string> statements = {
      "select count(id) from approvalini",
      "Select curvalue from Settings Where Setting = 'LockDate'",
      "select varid,varnum,name,vartype,units,decplaces,description,SOURCE_CNN_APPROVAL,lims_loc,lims_test,lims_ud1,"
      "lims_ud2,lims_ud3,allowsymbol,limit_to_list,list from vardesc where varid=1",
      "select symbolrule1,symbolrule2,symbolrule3,symbolrule4,symbolrule5,symbolrule6,symbolrule7,symbolrule8,"
      "symbolrule9,symbolrule10,symbolfactor1,symbolfactor2,symbolfactor3,symbolfactor4,symbolfactor5,symbolfactor6,"
      "symbolfactor7,symbolfactor8,symbolfactor9,symbolfactor10 from vardesc where varid=12",
      "select varnum,name,locid,vartype,units,decplaces,description,lims_loc,lims_test,lims_ud1,lims_ud2,lims_ud3 "
      "from vardesc where varid=1",
      "select varnum,name,vartype,units,decplaces,description,scadatag,statistic,scalefactor,LOCID FROM VarDesc "
      "where varid=1",
      "Select * from LogBookEntries WHERE LBID = 1 AND DATESTAMP= '2024-01-02 00:00:00' and TimeStamp = "
      "'1899-12-30 10:30:00'",
      "SELECT *,QL_TEST.METHODID FROM QL_SAMPLEDEFTEST,QL_TEST  WHERE QL_SAMPLEDEFTEST.TESTID = QL_TEST.ID AND "
      "SAMPLEDEFID = 1",
      "Select MAX(CAST(SUBSTRING(SAMPLENUM,5,5) as INT)) from QL_SAMPLE WHERE SUBSTRING(SAMPLENUM,1,4) = '2024'",
      "SELECT AUDITTIMESTAMP FROM DATADDF WHERE VARID = 4 AND DateStamp = TO_DATE('04-Feb-2024 12:00:00 AM',"
      "'dd-Mon-yyyy HH:MI:SS AM')",
  };
  const OdbcSession session = FacilitySession();
  for (const std::string& sql : statements) {
    EXPECT_NO_THROW(session.Select(sql)) << sql;
  }
  const OdbcSession root = RootSession();
  for (const std::string sql : {
           "Select upper(filename),name from Facility order by upper(filename)",
           "Select audituser, audittimestamp, name,description,enabled,override_audituser,collector_dateadjust, "
           "collector_qentimezoneid from g2_server where interface_id=1",
           "select bias_standard, bias_daylight , start_standard, start_daylight from qentimezone_bias where "
           "qentimezoneid = 1 and yearid=2024",
           "select interface_id, name, lu_version from g2_server where lu_id=27305 order by lower(name)",
           "Select lu_ID from G2_SERVER_LU where LU_ID = '27305' and LU_LOCALE_ID = '1033' and LU_Version = '8.0.2'",
           "SELECT * FROM SYMBOLS ORDER BY ID",
           "select * from CALCQUEUE where ID=0",
           "Select AUDITUSER,AUDITTIMESTAMP,interface_id,FileName,LASTRUN,WorkStation,NetUser,IP,LOCALPATH from "
           "g2_server_run where interface_id = 1 and filename='FAC1'",
       }) {
    EXPECT_NO_THROW(root.Select(sql)) << sql;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Dialects, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305::testing
