// The facility routines through ODBC: "{call name(?,...)}" prepared once and executed repeatedly,
// seeks with output parameters, writes that insert or update and keep an audit trail.

#include <gtest/gtest.h>

#include "stand_in.h"

namespace k27305::testing {
namespace {

class Routines : public StandInTest {};

TEST_P(Routines, DailySeekFillsOutputParametersAndAMissGivesNulls) {
  const OdbcSession session = FacilitySession();
  // The stored value is written directly with SQL here, so the seek below is tested on its own,
  // not through RoutineCall writes.
  session.Execute("select writedtbl('2024-02-01 00:00:00', 1, 4.5, 'four and a half', 'SEEKER', 1)");

  // Two inputs (date, varid), then outputs at indexes 2 to 8: double, text, int, text, timestamp,
  // int, int.
  RoutineCall seek(session, "seekddatevarid", "tiDSISTII");
  seek.Set(0, Timestamp(2024, 2, 1, 17, 30));  // the time of day is ignored for daily values
  seek.Set(1, 1);
  seek.Execute();
  // Output 4 is NULL exactly when nothing was found, so it is asserted first and the other outputs
  // are read only on a hit.
  ASSERT_FALSE(seek.IsNull(4)) << "stored value not found";
  EXPECT_DOUBLE_EQ(seek.Double(2), 4.5);
  EXPECT_EQ(seek.Text(3), "four and a half");
  EXPECT_EQ(seek.Int(4), 1);
  EXPECT_EQ(seek.Text(5), "SEEKER");
  EXPECT_FALSE(seek.IsNull(6));
  EXPECT_EQ(seek.Int(7), 0);  // forced
  EXPECT_EQ(seek.Int(8), 1);  // status

  seek.Set(0, Timestamp(2024, 2, 2));
  seek.Execute();
  // The varid set at index 1 is still bound from the first execution, so only the date has to
  // change.
  for (std::size_t out : {2, 3, 4, 5, 6, 7, 8}) EXPECT_TRUE(seek.IsNull(out)) << "output " << out;
}

TEST_P(Routines, DailyWriteUpsertsAndEveryChangeLeavesAnAuditRow) {
  const OdbcSession session = FacilitySession();
  // The NULL set at index 3 stays in effect for both executions, because bound values persist.
  RoutineCall write(session, "writedtbl", "tidssi");
  write.Set(0, Timestamp(2024, 2, 2, 13, 45));
  write.Set(1, 2);
  write.Set(2, 1.0);
  write.SetNull(3);
  write.Set(4, std::string("FIRST"));
  write.Set(5, 0);
  write.Execute();
  write.Set(2, 2.0);
  write.Set(4, std::string("SECOND"));
  write.Set(5, 2);
  write.Execute();

  const std::string facility = Facility();
  // Only one row remains: the 13:45 timestamp is stored at midnight, and the second write replaced
  // the first's value, status and user.
  EXPECT_EQ(Db().Query(facility, "select datestamp, curvalue, status, audituser from datatbl where varid = 2"),
            "2024-02-02 00:00:00|2|2|SECOND");

  RoutineCall forced(session, "setforced", "tisi");
  forced.Set(0, Timestamp(2024, 2, 2));
  forced.Set(1, 2);
  forced.Set(2, std::string("FORCER"));
  forced.Set(3, 1);
  forced.Execute();
  EXPECT_EQ(Db().Query(facility, "select forced from datatbl where varid = 2"), "1");

  RoutineCall remove(session, "deletedtbl", "tis");
  remove.Set(0, Timestamp(2024, 2, 2));
  remove.Set(1, 2);
  remove.Set(2, std::string("REMOVER"));
  remove.Execute();
  EXPECT_EQ(Db().Query(facility, "select count(*) from datatbl where varid = 2"), "0");
  // coalesce turns a NULL value into an empty field; the trail keeps one row per write, the force
  // and the delete, in that order.
  EXPECT_EQ(Db().Query(facility, "select action || ':' || coalesce(curvalue::text, '') || ':' || audituser "
                                 "from datatbl_at where varid = 2 order by id"),
            "W:1:FIRST\nW:2:SECOND\nF:2:FORCER\nD:2:REMOVER");
}

// Every detail table: a slot holds one value, found by its slot window and removed by it.
TEST_P(Routines, EveryDetailTableWritesSeeksAndDeletesBySlot) {
  struct Case {
    std::string code;
    int slot_minutes;
  };
  // Each case is a detail table code with the slot length in minutes that its window covers.
  const std::vector<Case> cases = {{"4", 240}, {"H", 60}, {"3", 30}, {"F", 15}, {"5", 5}, {"1", 1}, {"X", 60}};
  const OdbcSession session = FacilitySession();
  // Each table gets its own varid, 501 to 507, so no case sees rows left by another.
  int varid = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE("detail code " + c.code);
    ++varid;
    const SQL_TIMESTAMP_STRUCT slot_start = Timestamp(2024, 2, 3, 8);
    SQL_TIMESTAMP_STRUCT slot_end = slot_start;
    // Slot end is 08:00 plus the slot length: 240 gives 12:00, 15 gives 08:15, 1 gives 08:01.
    slot_end.hour = static_cast<SQLUSMALLINT>(8 + c.slot_minutes / 60);
    slot_end.minute = static_cast<SQLUSMALLINT>(c.slot_minutes % 60);

    RoutineCall write(session, "WRITEDD" + c.code, "tidsstti");
    write.Set(1, varid);
    write.SetNull(3);
    write.Set(4, std::string("WRITER"));
    write.Set(5, slot_start);
    write.Set(6, slot_end);
    write.Set(7, 1);
    // Two writes into the same slot; the seek below expects 20, so the second replaced the first.
    for (double value : {10.0, 20.0}) {
      write.Set(0, slot_start);
      write.Set(2, value);
      write.Execute();
    }

    // Inputs are at 0, 1, 8 and 9 (date, varid, window start, window end); outputs are at 2 to 7,
    // 10 and 11.
    RoutineCall seek(session, "SEEKFDD" + c.code, "tiDSISTTttII");
    seek.Set(0, slot_start);
    seek.Set(1, varid);
    seek.Set(8, slot_start);
    seek.Set(9, slot_end);
    seek.Execute();
    ASSERT_FALSE(seek.IsNull(4)) << "value not found in its slot";
    EXPECT_DOUBLE_EQ(seek.Double(2), 20.0);
    EXPECT_EQ(seek.TimestampText(7), "2024-02-03 08:00:00");
    // Output 10 returns the 1 that the write passed at index 7.
    EXPECT_EQ(seek.Int(10), 1);

    // A window starting at the slot end holds nothing, because both values went to the 08:00 slot.
    seek.Set(0, slot_end);  // the next slot is empty
    seek.Set(8, slot_end);
    seek.Set(9, Timestamp(2024, 2, 3, 23, 59));
    seek.Execute();
    EXPECT_TRUE(seek.IsNull(4));

    RoutineCall remove(session, "DELETEDD" + c.code, "tist");
    remove.Set(0, slot_start);
    remove.Set(1, varid);
    remove.Set(2, std::string("REMOVER"));
    remove.Set(3, slot_end);
    remove.Execute();
    const std::string table = "datadd" + c.code;
    EXPECT_EQ(Db().Query(Facility(), "select count(*) from " + table + " where varid = " + std::to_string(varid)), "0");
    // "WWD" shows both writes were logged as writes, followed by the delete.
    EXPECT_EQ(Db().Query(Facility(), "select string_agg(action, '' order by id) from " + table +
                                         "_at where varid = " + std::to_string(varid)),
              "WWD");
  }
}

TEST_P(Routines, DetailWriteMovesTheSlotsValueToItsNewTimeStamp) {
  const OdbcSession session = FacilitySession();
  RoutineCall write(session, "WRITEDDF", "tidsstti");
  write.Set(1, 601);
  write.SetNull(3);
  write.Set(4, std::string("WRITER"));
  write.Set(5, Timestamp(2024, 2, 6, 10, 30));
  write.Set(6, Timestamp(2024, 2, 6, 10, 45));
  write.Set(7, 0);
  write.Set(0, Timestamp(2024, 2, 6, 10, 31));
  write.Set(2, 1.0);
  write.Execute();
  write.Set(0, Timestamp(2024, 2, 6, 10, 44, 59));
  write.Set(2, 2.0);
  write.Execute();
  // One row with the later timestamp and the second value shows the write moved the slot's row
  // instead of adding one.
  EXPECT_EQ(Db().Query(Facility(), "select datestamp, curvalue from dataddf where varid = 601"),
            "2024-02-06 10:44:59|2");
}

TEST_P(Routines, SeekNextAnswersTheNthRecordOfAWindow) {
  const std::string facility = Facility();
  // Three values fall inside the day of 2024-02-04, each in its own 15-minute slot, and one falls
  // exactly at midnight of the next day.
  Db().Exec(facility,
            "select writeddf('2024-02-04 00:15', 4, 1, null, 'W', '2024-02-04 00:15', '2024-02-04 00:30', 0);"
            "select writeddf('2024-02-04 06:00', 4, 2, null, 'W', '2024-02-04 06:00', '2024-02-04 06:15', 0);"
            "select writeddf('2024-02-04 23:45', 4, 3, null, 'W', '2024-02-04 23:45', '2024-02-05 00:00', 0);"
            "select writeddf('2024-02-05 00:00', 4, 4, null, 'W', '2024-02-05 00:00', '2024-02-05 00:15', 0);");
  struct Case {
    int nth;
    std::optional<double> value;
  };
  // Per the cases, 0 and 1 both answer the first record, 2 and 3 the next ones, and 4 finds
  // nothing, so the value at 2024-02-05 00:00 is not counted in the window.
  const std::vector<Case> cases = {{0, 1.0}, {1, 1.0}, {2, 2.0}, {3, 3.0}, {4, std::nullopt}};
  const OdbcSession session = FacilitySession();
  // Index 3, the record number, is an input; output 4 is NULL on a miss and output 6 holds the
  // value.
  RoutineCall next(session, "SEEKNEXTDDF", "ittiITDSSTII");
  next.Set(0, 4);
  next.Set(1, Timestamp(2024, 2, 4));
  next.Set(2, Timestamp(2024, 2, 5));
  for (const Case& c : cases) {
    next.Set(3, c.nth);
    next.Execute();
    if (c.value) {
      ASSERT_FALSE(next.IsNull(4)) << "record " << c.nth;
      EXPECT_DOUBLE_EQ(next.Double(6), *c.value) << "record " << c.nth;
    } else {
      EXPECT_TRUE(next.IsNull(4)) << "record " << c.nth;
    }
  }
}

TEST_P(Routines, CommentsAreWrittenReplacedFoundAndDeleted) {
  const OdbcSession session = FacilitySession();
  const SQL_TIMESTAMP_STRUCT slot_start = Timestamp(2024, 2, 5, 9, 15);
  const SQL_TIMESTAMP_STRUCT slot_end = Timestamp(2024, 2, 5, 9, 30);
  RoutineCall write(session, "WRITEDDF_C", "tisstt");
  write.Set(0, slot_start);
  write.Set(1, 4);
  write.Set(3, std::string("NOTER"));
  write.Set(4, slot_start);
  write.Set(5, slot_end);
  write.Set(2, std::string("first note"));
  write.Execute();
  // 2000 characters is the most a text parameter can hold; the seek below shows it replaced the
  // first note.
  write.Set(2, std::string(2000, 'n'));
  write.Execute();

  RoutineCall seek(session, "SEEKDDF_C", "iSSTtt");
  seek.Set(0, 4);
  seek.Set(4, slot_start);
  seek.Set(5, slot_end);
  seek.Execute();
  ASSERT_FALSE(seek.IsNull(1));
  EXPECT_EQ(seek.Text(1), std::string(2000, 'n'));
  EXPECT_EQ(seek.Text(2), "NOTER");

  RoutineCall remove(session, "DELETEDDF_C", "tits");
  remove.Set(0, slot_start);
  remove.Set(1, 4);
  remove.Set(2, slot_end);
  remove.Set(3, std::string("NOTER"));
  remove.Execute();
  // Re-executing the same prepared seek after the delete must now return NULL.
  seek.Execute();
  EXPECT_TRUE(seek.IsNull(1));

  RoutineCall daily(session, "WRITETBL_C", "tiss");
  daily.Set(0, Timestamp(2024, 2, 5, 18));
  daily.Set(1, 1);
  daily.Set(3, std::string("NOTER"));
  for (const char* text : {"old", "new"}) {
    daily.Set(2, std::string(text));
    daily.Execute();
  }
  // The 18:00 write is stored at midnight, and the second write replaced the first comment in the
  // same row.
  EXPECT_EQ(Db().Query(Facility(), "select datestamp, comment from datatbl_c where varid = 1"),
            "2024-02-05 00:00:00|new");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Routines, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305::testing
