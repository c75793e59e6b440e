// Values, comments, additional information and logbook entries written through the facility writer into the
// stand-in database, in both layouts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/odbc_connection.h"
#include "target/comments_int.h"
#include "target/connection_manager.h"
#include "target/data_dd_int.h"
#include "target/datatbl_int.h"
#include "target/facility_write_state.h"
#include "target/tessary_connection.h"
#include "writer_fixture.h"

namespace k27305::testing {
namespace {

// Builds a time on 14 March 2024, the day every write in this file uses.
DateTime On14(int hour, int minute, int second = 0) { return DateTime::FromParts(2024, 3, 14, hour, minute, second); }

class FacilityWriter : public WriterTest {};

TEST_P(FacilityWriter, ValuesLandInTheSlotOfTheirTable) {
  struct Case {
    std::string type;
    int var;
    std::string table;
    std::string stored_at;
  };
  // Per-second values fall back to the hourly table, kept at their own second.
  const std::vector<Case> cases = {
      {"P", 1, "datatbl", "2024-03-14 00:00:00"}, {"C", 2, "datatbl", "2024-03-14 00:00:00"},
      {"F", 4, "dataddf", "2024-03-14 10:30:00"}, {"H", 5, "dataddh", "2024-03-14 10:00:00"},
      {"4", 6, "datadd4", "2024-03-14 08:00:00"}, {"3", 7, "datadd3", "2024-03-14 10:30:00"},
      {"5", 8, "datadd5", "2024-03-14 10:40:00"}, {"1", 9, "datadd1", "2024-03-14 10:44:00"},
      {"9", 10, "dataddh", "2024-03-14 10:44:59"},
  };
  // The audituser column of every stored row must show this user.
  AppTessary().write_as_user = "LAB TECH";
  auto writer = NewWriter();
  for (const Case& c : cases) {
    // The last argument, 1, is the status, which is read back from the status column.
    ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 44, 59), 12.25, 1)) << c.type;
    EXPECT_TRUE(writer->PerfromedPhysicalWrite) << c.type;
    EXPECT_TRUE(writer->PerfromedLogicalWrite) << c.type;
    EXPECT_FALSE(writer->ApprovalLevelDisabledWrite) << c.type;
    // The writer reports the slot start it stored at, which is the same value as the datestamp
    // column.
    EXPECT_EQ(writer->PerfromedWriteDateStamp.Format("yyyy-mm-dd hh:nn:ss"), c.stored_at) << c.type;
    EXPECT_EQ(Query("SELECT datestamp, curvalue, status, audituser FROM " + c.table +
                    " WHERE varid = " + std::to_string(c.var)),
              c.stored_at + "|12.25|1|LAB TECH")
        << c.type;
  }
}

TEST_P(FacilityWriter, CommentsLandInTheSlotAndAreCutAt2000Characters) {
  struct Case {
    std::string name;
    std::string type;
    int var;
    std::string comment;
    std::string table;
    std::string stored_at;
    std::string length;
  };
  std::string accented;
  // Each é is two bytes in UTF-8, so 2001 of them are 4002 bytes. A stored length of 2000 shows
  // that the cut counts characters, not bytes.
  for (int i = 0; i < 2001; ++i) accented += "\xC3\xA9";  // U+00E9
  const std::vector<Case> cases = {
      {"daily", "P", 1, "Sampled late", "datatbl_c", "2024-03-14 00:00:00", "12"},
      {"15 minutes", "F", 4, "Pump off", "dataddf_c", "2024-03-14 10:30:00", "8"},
      {"2001 characters", "H", 5, std::string(2000, 'a') + "b", "dataddh_c", "2024-03-14 10:00:00", "2000"},
      {"2001 accented characters", "P", 2, accented, "datatbl_c", "2024-03-14 00:00:00", "2000"},
  };
  auto writer = NewWriter();
  for (const Case& c : cases) {
    ASSERT_TRUE(writer->WriteCOMtoCorvaneTessary(c.type, c.var, On14(10, 44, 59), c.comment)) << c.name;
    EXPECT_TRUE(writer->PerfromedPhysicalWrite) << c.name;
    // Comments are stored at the slot start like values, with VIA_K27305 as the audit user.
    EXPECT_EQ(Query("SELECT datestamp, length(comment), audituser FROM " + c.table +
                    " WHERE varid = " + std::to_string(c.var)),
              c.stored_at + "|" + c.length + "|VIA_K27305")
        << c.name;
  }
  // The trailing 'b', the 2001st character, is the one dropped.
  EXPECT_EQ(Query("SELECT comment FROM dataddh_c WHERE varid = 5"), std::string(2000, 'a'));
}

TEST_P(FacilityWriter, NothingBeforeTheLockDateIsWritten) {
  struct Case {
    std::string type;
    int var;
    std::string table;
    DateTime lock;
    DateTime refused;
    DateTime accepted;
  };
  // The daily case refuses one second before midnight of the lock day and accepts midnight itself.
  // The 15-minute case refuses 10:29:59 and accepts 10:30. A time equal to the lock date is
  // therefore written.
  const std::vector<Case> cases = {
      {"P", 1, "datatbl", On14(0, 0), On14(0, 0).AddSeconds(-1), On14(0, 0)},
      {"F", 4, "dataddf", On14(10, 30), On14(10, 29, 59), On14(10, 30)},
  };
  for (const Case& c : cases) {
    auto writer = NewWriter();
    writer->LockDate(c.lock);
    // A refused write still returns true. Only ApprovalLevelDisabledWrite and the logical and
    // physical flags show that it was held back.
    ASSERT_TRUE(WriteValue(*writer, c.type, c.var, c.refused, 1.0)) << c.type;
    EXPECT_TRUE(writer->ApprovalLevelDisabledWrite) << c.type;
    EXPECT_FALSE(writer->PerfromedLogicalWrite) << c.type;
    ASSERT_TRUE(writer->WriteCOMtoCorvaneTessary(c.type, c.var, c.refused, "too early")) << c.type;
    EXPECT_TRUE(writer->ApprovalLevelDisabledWrite) << c.type;
    EXPECT_FALSE(writer->PerfromedPhysicalWrite) << c.type;
    // Value and comment rows are counted together, so a leak into either table fails the check.
    EXPECT_EQ(Query("SELECT (SELECT count(*) FROM " + c.table + ") + (SELECT count(*) FROM " + c.table + "_c)"),
              "0")
        << c.type;

    ASSERT_TRUE(WriteValue(*writer, c.type, c.var, c.accepted, 2.0)) << c.type;
    EXPECT_FALSE(writer->ApprovalLevelDisabledWrite) << c.type;
    EXPECT_TRUE(writer->PerfromedPhysicalWrite) << c.type;
  }
}

// Whether the writer seeks each value or, told the span of its values, reads the stored slots once.
TEST_P(FacilityWriter, AStoredValueApprovedHigherIsKept) {
  struct Case {
    std::string type;
    int var;
    std::string table;
  };
  for (const bool told_span : {false, true}) {
    for (const Case& c : std::vector<Case>{{"P", 1, "datatbl"}, {"F", 4, "dataddf"}}) {
      SCOPED_TRACE(c.type + (told_span ? " told the span" : " seeking"));
      // The table is emptied for each pass because both passes write the same variable in the same
      // slot.
      Exec("DELETE FROM " + c.table);
      const std::string select =
          "SELECT curvalue, status FROM " + c.table + " WHERE varid = " + std::to_string(c.var);
      // Stored with status 2 by an earlier writer, then by this one.
      ASSERT_TRUE(WriteValue(*NewWriter(), c.type, c.var, On14(10, 40), 5.0, 2));
      auto writer = NewWriter();
      if (told_span) writer->CollectedSpan(On14(0, 0), On14(23, 59));
      // All writes from 10:40 to 10:44 fall into one slot. Status 1 is below the stored 2, so the
      // write is refused and 5|2 stays.
      ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 41), 6.0, 1));
      EXPECT_TRUE(writer->ApprovalLevelDisabledWrite);
      EXPECT_FALSE(writer->PerfromedPhysicalWrite);
      EXPECT_EQ(Query(select), "5|2");

      // An equal status overwrites: 7 replaces 5 with status 2 kept.
      ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 42), 7.0, 2));
      EXPECT_FALSE(writer->ApprovalLevelDisabledWrite);
      EXPECT_TRUE(writer->PerfromedPhysicalWrite);
      EXPECT_EQ(Query(select), "7|2");

      // Status 3 overwrites the stored 2. The later status 2 is then refused because the slot now
      // holds this writer's 3.
      ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 43), 8.0, 3));
      EXPECT_TRUE(writer->PerfromedPhysicalWrite);
      ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 44), 9.0, 2));
      EXPECT_TRUE(writer->ApprovalLevelDisabledWrite) << "the writer's own status 3 counts";
      EXPECT_EQ(Query(select), "8|3");
    }
  }
}

// A value already stored with the same number, text and status is counted but not written again (no audit
// row), only when asked to; any difference writes it.
TEST_P(FacilityWriter, UnchangedValuesAreSkippedOnlyWhenAsked) {
  struct Case {
    bool skip;
    bool told_span;
    int audit_rows;  // after writing 5, 5 again, 6
  };
  // Without skipping, three writes give three audit rows. With skipping, the repeated 5 writes
  // nothing, which leaves two.
  for (const Case& c :
       std::vector<Case>{{false, false, 3}, {false, true, 3}, {true, false, 2}, {true, true, 2}}) {
    SCOPED_TRACE(std::string(c.skip ? "skipping" : "rewriting") + (c.told_span ? ", told the span" : ""));
    // Values and audit rows are cleared so each case counts only its own three writes.
    Exec("DELETE FROM dataddf; DELETE FROM dataddf_at");
    auto writer = NewWriter();
    writer->SkipUnchangedValues(c.skip);
    if (c.told_span) writer->CollectedSpan(On14(0, 0), On14(23, 59));
    ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 40), 5.0, 1));
    ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 41), 5.0, 1));
    // The repeated value still counts as a logical write. Only the physical write depends on the
    // skip setting.
    EXPECT_TRUE(writer->PerfromedLogicalWrite);
    EXPECT_EQ(writer->PerfromedPhysicalWrite, !c.skip);
    ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 42), 6.0, 1));
    EXPECT_TRUE(writer->PerfromedPhysicalWrite);
    EXPECT_EQ(Query("SELECT count(*) FROM dataddf_at"), std::to_string(c.audit_rows));
    EXPECT_EQ(Query("SELECT curvalue FROM dataddf WHERE varid = 4"), "6");
  }
}

TEST_P(FacilityWriter, TestModeDecidesEverythingAndStoresNothing) {
  // The snapshot covers value, audit, additional-info, comment and bench tables, plus the daily
  // values with their statuses. It must read the same before and after the test-mode writes.
  const std::string snapshot_sql =
      "SELECT (SELECT count(*) FROM datatbl) || ',' || (SELECT count(*) FROM datatbl_at) || ',' || "
      "(SELECT count(*) FROM datatbl_i) || ',' || (SELECT count(*) FROM datatbl_c) || ',' || "
      "(SELECT count(*) FROM dataddf) || ',' || (SELECT count(*) FROM dataddf_c) || ',' || "
      "(SELECT count(*) FROM ql_sample) || ',' || (SELECT count(*) FROM ql_sampletest) || ',' || "
      "(SELECT count(*) FROM ql_lastsamplenum) || ',' || (SELECT string_agg(curvalue || ':' || status, ';') FROM "
      "datatbl)";
  auto seeding = NewWriter();
  // A normal writer stores 3 for variable 2 first, so a test-mode overwrite of that value with 4
  // would change the snapshot.
  ASSERT_TRUE(WriteValue(*seeding, "P", 2, On14(9, 0), 3.0, 1));
  const std::string before = Query(snapshot_sql);

  // Bench handling and a source time are switched on so those branches run in test mode as well.
  AppFacilityWriteState().QuilletEnabled = true;
  AppFacilityWriteState().SourceAuditTimeStamp = On14(8, 0);
  HashTable<std::string> fields;
  fields.Add("SAMPLER", "J. Doe");
  fields.Add("REMARK", "");
  auto writer = NewWriter();
  writer->TestMode(true);
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(9, 0), 4.0, 1, &fields));
  EXPECT_TRUE(writer->PerfromedLogicalWrite);
  EXPECT_FALSE(writer->PerfromedPhysicalWrite);
  // Both fields count as logical writes, the empty REMARK included, and none is written
  // physically.
  EXPECT_EQ(writer->PerformedRIVNfieldsLogicalWrite, 2);
  EXPECT_EQ(writer->PerformedRIVNfieldsPhysicalWrite, 0);
  // Lines logged in test mode carry the "(Test)" prefix.
  EXPECT_TRUE(Logged("(Test) Wrote Additional Info [Field] Value : [SAMPLER] J. Doe"));
  ASSERT_TRUE(WriteValue(*writer, "P", 2, On14(9, 0), 4.0, 1));
  EXPECT_TRUE(writer->PerfromedLogicalWrite);
  ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(9, 0), 4.0, 1));
  ASSERT_TRUE(writer->WriteCOMtoCorvaneTessary("F", 4, On14(9, 0), "note"));
  EXPECT_TRUE(writer->PerfromedLogicalWrite);
  EXPECT_FALSE(writer->PerfromedPhysicalWrite);

  EXPECT_EQ(Query(snapshot_sql), before);
}

TEST_P(FacilityWriter, StoredRowAndNewestAuditRowCarryTheSourceTime) {
  struct Case {
    std::string type;
    int var;
    std::string table;
  };
  for (const Case& c : std::vector<Case>{{"P", 1, "datatbl"}, {"F", 4, "dataddf"}}) {
    auto writer = NewWriter();
    // The source time is shared write state read at each write, so it is set before each of the
    // two writes.
    AppFacilityWriteState().SourceAuditTimeStamp = On14(8, 1, 2);
    ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 44), 1.0));
    AppFacilityWriteState().SourceAuditTimeStamp = On14(9, 3, 4);
    ASSERT_TRUE(WriteValue(*writer, c.type, c.var, On14(10, 44), 2.0));
    const std::string var = std::to_string(c.var);
    // The value row keeps the newest source time, while the audit table keeps one row per write in
    // id order.
    EXPECT_EQ(Query("SELECT audittimestamp FROM " + c.table + " WHERE varid = " + var), "2024-03-14 09:03:04")
        << c.type;
    EXPECT_EQ(Query("SELECT string_agg(audittimestamp::text, ',' ORDER BY id) FROM " + c.table +
                    "_at WHERE varid = " + var),
              "2024-03-14 08:01:02,2024-03-14 09:03:04")
        << c.type;
  }
  // Without a source time the row keeps the time of writing.
  AppFacilityWriteState().SourceAuditTimeStamp = std::monostate{};
  auto writer = NewWriter();
  ASSERT_TRUE(WriteValue(*writer, "P", 2, On14(10, 44), 1.0));
  // Every data time here is on the 14th, so a stamp later than 2024-03-15 shows that the time of
  // writing was used.
  EXPECT_EQ(Query("SELECT audittimestamp > timestamp '2024-03-15' FROM datatbl WHERE varid = 2"), "t");
}

TEST_P(FacilityWriter, AdditionalInformationFillsTheRowOfTheValue) {
  auto writer = NewWriter();
  HashTable<std::string> fields;
  fields.Add("SAMPLER", "J. Doe");
  fields.Add("REMARK", "");
  fields.Add("TEMPERATURE", "12.5");
  // The value at 10:44:59 places its fields in the row of slot 10:30.
  ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 44, 59), 1.0, 1, &fields));
  EXPECT_EQ(writer->PerformedRIVNfieldsLogicalWrite, 3);
  EXPECT_EQ(writer->PerformedRIVNfieldsPhysicalWrite, 3);
  const std::string row_sql =
      "SELECT datestamp, sampler, remark IS NULL, temperature, labref IS NULL, audituser FROM dataddf_i "
      "WHERE varid = 4";
  // The empty REMARK is stored as NULL, and LABREF, which was not given, stays NULL.
  EXPECT_EQ(Query(row_sql), "2024-03-14 10:30:00|J. Doe|t|12.5|t|VIA_K27305");
  EXPECT_TRUE(Logged("Wrote Additional Info [Field] Value : [SAMPLER] J. Doe"));

  // The row exists now: it is updated, an empty text clears a column.
  HashTable<std::string> later;
  later.Add("SAMPLER", "");
  later.Add("LABREF", "L-7");
  // 10:31 falls in the same slot, so the 10:30 row is updated. SAMPLER is cleared, LABREF is set,
  // and TEMPERATURE, which is not named, keeps 12.5.
  ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 31), 2.0, 1, &later));
  EXPECT_EQ(Query(row_sql + " AND sampler IS NULL"), "2024-03-14 10:30:00||t|12.5|f|VIA_K27305");
  EXPECT_EQ(Query("SELECT labref FROM dataddf_i WHERE varid = 4"), "L-7");
}

TEST_P(FacilityWriter, UnknownAdditionalInformationColumnsAreRefusedByName) {
  auto writer = NewWriter();
  HashTable<std::string> fields;
  fields.Add("SAMPLER", "J. Doe");
  fields.Add("COLOUR", "blue");
  fields.Add("remark = 'x'; DROP TABLE datatbl_i; --", "y");
  fields.Add("VARID", "99");
  // Only SAMPLER is accepted. VARID is refused even though the table has a varid column. Each
  // refused name is logged, while the value and SAMPLER are still written.
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(10, 0), 1.0, 1, &fields));
  EXPECT_EQ(writer->PerformedRIVNfieldsPhysicalWrite, 1);
  EXPECT_EQ(Query("SELECT varid, sampler, remark IS NULL FROM datatbl_i"), "1|J. Doe|t");
  for (const std::string name : {"COLOUR", "remark = 'x'; DROP TABLE datatbl_i; --", "VARID"}) {
    EXPECT_TRUE(Logged("the table DATATBL_I has no additional information column [" + name + "]")) << name;
  }
}

TEST_P(FacilityWriter, AnAdditionalInformationFailureKeepsTheValue) {
  auto writer = NewWriter();
  HashTable<std::string> fields;
  fields.Add("TEMPERATURE", "warm");
  // TEMPERATURE "warm" fails, yet the write returns true and the value is stored. No
  // additional-info row is created, SAMPLER-less or otherwise.
  EXPECT_TRUE(WriteValue(*writer, "P", 1, On14(10, 0), 8.5, 1, &fields));
  EXPECT_TRUE(writer->PerfromedPhysicalWrite);
  EXPECT_EQ(Query("SELECT curvalue FROM datatbl WHERE varid = 1"), "8.5");
  EXPECT_EQ(Query("SELECT count(*) FROM datatbl_i"), "0");
  EXPECT_TRUE(Logged("CommonFacilityWriter.WriteToCorvaneTessaryrivn():  WHEN_KEY = TEMPERATURE, WHEN_VALUE = warm"));
  EXPECT_TRUE(Logged("CommonFacilityWriter.WriteToCorvaneTessary() : WriteToCorvaneTessaryrivn returned failure "
                     "during write of Additional Info Fields"));
}

TEST_P(FacilityWriter, StatusAndForcedFlagOfStoredValues) {
  auto writer = NewWriter();
  ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 44), 3.5, 1));
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(10, 44), 4.5, 1));
  // A value stored without a number keeps it empty when only its status changes.
  Exec("UPDATE datatbl SET curvalue = NULL, textvalue = 'HIGH' WHERE varid = 1");
  // The value tables on a connection of their own.
  ConnectionManager manager;
  ASSERT_TRUE(InitConnectionManager(manager));
  OdbcConnection cnn;
  manager.ConfigCnn4FACILITY(cnn, kFacility);
  cnn.Open();
  {
    DataDDInt detail;
    detail.ConnectTo(cnn, 96);
    // Status and forced are set with 10:40, a time inside the slot, and they change the row stored
    // at 10:30.
    detail.SetStatus(On14(10, 40), 4, 3);
    detail.SetForced(On14(10, 40), 4, 1);
    DateTime when;
    double value = 0;
    std::string text;
    int status = 0;
    int forced = 0;
    // The two nullptr arguments skip outputs this test does not need. status and forced are read
    // through pointers.
    detail.SeekData(On14(10, 30), 4, when, value, text, nullptr, nullptr, &status, &forced);
    EXPECT_FALSE(detail.NoMatch());
    EXPECT_EQ(value, 3.5);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(forced, 1);
    // Nothing in the next slot: the outputs stay as they were.
    detail.SeekData(On14(10, 45), 4, when, value, text, nullptr, nullptr, &status, &forced);
    EXPECT_TRUE(detail.NoMatch());
    EXPECT_EQ(value, 3.5);
    // The first of the slot's values, also when asked for the 0th.
    detail.SeekNext(On14(0, 0), On14(23, 59), 4, when, value, text, 0);
    EXPECT_FALSE(detail.NoMatch());
    EXPECT_EQ(when, On14(10, 30));

    DatatblInt daily;
    // The daily table uses Connect, with no second argument, while the detail table used ConnectTo
    // with one.
    daily.Connect(cnn);
    daily.SetStatus(On14(0, 0), 1, 2);
    daily.SetForced(On14(0, 0), 1, 1);
  }
  EXPECT_EQ(Query("SELECT curvalue IS NULL, textvalue, status, forced FROM datatbl WHERE varid = 1"), "t|HIGH|2|1");
  EXPECT_EQ(Query("SELECT curvalue, status, forced FROM dataddf WHERE varid = 4"), "3.5|3|1");
}

TEST_P(FacilityWriter, CommentsAreReadBackAndValuesAndCommentsDeleted) {
  AppTessary().write_as_user = "LAB TECH";
  auto writer = NewWriter();
  ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(10, 44), 3.5, 1));
  ASSERT_TRUE(writer->WriteCOMtoCorvaneTessary("F", 4, On14(10, 44), "Pump off"));
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(10, 44), 4.5, 1));
  ASSERT_TRUE(writer->WriteCOMtoCorvaneTessary("P", 1, On14(10, 44), "Late"));
  ConnectionManager manager;
  ASSERT_TRUE(InitConnectionManager(manager));
  OdbcConnection cnn;
  manager.ConfigCnn4FACILITY(cnn, kFacility);
  cnn.Open();
  {
    DataDDInt detail;
    detail.ConnectTo(cnn, 96);
    std::string comment = "untouched";
    std::string user;
    DateTime stamp;
    // user and stamp are optional outputs passed by pointer. The shorter call below leaves them
    // out.
    detail.SeekComment(On14(10, 30), 4, comment, &user, &stamp);
    EXPECT_FALSE(detail.NoMatch());
    EXPECT_EQ(comment, "Pump off");
    EXPECT_EQ(user, "LAB TECH");
    EXPECT_TRUE(stamp.IsSet());
    detail.DeleteComment(On14(10, 30), 4);
    comment = "untouched";
    // After the delete the seek reports NoMatch and leaves the comment variable as it was.
    detail.SeekComment(On14(10, 30), 4, comment);
    EXPECT_TRUE(detail.NoMatch());
    EXPECT_EQ(comment, "untouched");
    detail.DeleteData(On14(10, 30), 4);

    DatatblInt daily;
    daily.Connect(cnn);
    // The daily value and its comment are deleted by giving midnight, the daily slot, and variable
    // 1.
    daily.deletedtbl(On14(0, 0), 1);
    CommentsInt comments;
    comments.Connect(cnn);
    comments.deletecmts(On14(0, 0), 1);
  }
  EXPECT_EQ(Query("SELECT (SELECT count(*) FROM dataddf) + (SELECT count(*) FROM dataddf_c) + "
                  "(SELECT count(*) FROM datatbl) + (SELECT count(*) FROM datatbl_c)"),
            "0");
  // Each delete leaves an audit row with action D under the writing user. Descending id with LIMIT
  // 1 picks the newest row.
  EXPECT_EQ(Query("SELECT action, audituser FROM dataddf_at WHERE varid = 4 ORDER BY id DESC LIMIT 1"), "D|LAB TECH");
  EXPECT_EQ(Query("SELECT action, audituser FROM datatbl_at WHERE varid = 1 ORDER BY id DESC LIMIT 1"), "D|LAB TECH");
}

TEST_P(FacilityWriter, WritesFailWhileTheServerIsDownAndWorkAgainAfterReconnecting) {
  auto writer = NewWriter();
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(10, 0), 1.0));
  EXPECT_TRUE(writer->ConnectionAlive());

  Db().StopServer();
  // Restart starts the server again in its destructor, so the server comes back however the block
  // below is left.
  struct Restart {
    TessaryDb& db;
    ~Restart() { db.StartServer(); }
  };
  {
    Restart restart{Db()};
    EXPECT_FALSE(WriteValue(*writer, "P", 1, On14(10, 0), 2.0));
    EXPECT_FALSE(writer->PerfromedPhysicalWrite);
    EXPECT_FALSE(writer->WriteCOMtoCorvaneTessary("P", 1, On14(10, 0), "lost"));
    EXPECT_FALSE(writer->ConnectionAlive());
    // Dropping the connection while the server is down makes the next write try to connect again,
    // and that attempt fails too.
    writer->DestroyConnection();
    EXPECT_FALSE(WriteValue(*writer, "P", 1, On14(10, 0), 2.0));
  }
  // With the server back up, the broken connection is dropped once more so the next write opens a
  // fresh one and stores 3.
  writer->DestroyConnection();
  EXPECT_TRUE(WriteValue(*writer, "P", 1, On14(10, 0), 3.0));
  EXPECT_TRUE(writer->PerfromedPhysicalWrite);
  EXPECT_EQ(Query("SELECT curvalue FROM datatbl WHERE varid = 1"), "3");
}

TEST_P(FacilityWriter, LogbookEntriesGoToAnExistingLogbook) {
  struct Case {
    std::string name;
    int logbook;
    int default_logbook;
    std::string stored_in;
  };
  const std::vector<Case> cases = {
      {"its own", 2, 1, "2"}, {"the default", 9, 1, "1"}, {"none", 9, 8, "0"}};
  AppTessary().write_as_user = "NIMBRA";
  auto writer = NewWriter();
  // Logbook entries use the connection that a value write opened.
  EXPECT_FALSE(writer->WriteToLogbook(1, On14(0, 0), On14(8, 15), "no connection yet", 1));
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(10, 0), 1.0));
  // Test mode is on before these entries, yet each entry is still stored, so logbook writes are
  // not held back by it.
  writer->TestMode(true);
  for (const Case& c : cases) {
    ASSERT_TRUE(writer->WriteToLogbook(c.logbook, On14(0, 0), On14(8, 15), "Entry " + c.name, c.default_logbook))
        << c.name;
    EXPECT_EQ(Query("SELECT lbid, datestamp, timestamp, audituser FROM logbookentries WHERE comment = 'Entry " +
                    c.name + "'"),
              c.stored_in + "|2024-03-14 00:00:00|2024-03-14 08:15:00|NIMBRA")
        << c.name;
  }
  // A comment of only spaces returns true but adds no row, so the count stays at 3.
  EXPECT_TRUE(writer->WriteToLogbook(1, On14(0, 0), On14(8, 15), "   ", 1));
  EXPECT_EQ(Query("SELECT count(*) FROM logbookentries"), "3");
}

// Every FacilityWriter test runs once for each layout, named by LayoutName.
INSTANTIATE_TEST_SUITE_P(Layouts, FacilityWriter, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
