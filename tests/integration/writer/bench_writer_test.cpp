// Laboratory bench samples updated by stored values, and bench sample numbers, in both layouts.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "target/facility_write_state.h"
#include "target/tessary_connection.h"
#include "writer_fixture.h"

namespace k27305::testing {
namespace {

// Builds a time on 14 March 2024, the day used by every bench write in this file.
DateTime On14(int hour, int minute, int second = 0) { return DateTime::FromParts(2024, 3, 14, hour, minute, second); }

class BenchWriter : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    // Bench handling is on for every test here, and writes are made as NIMBRA.
    AppFacilityWriteState().QuilletEnabled = true;
    AppTessary().write_as_user = "NIMBRA";  // person 3
  }

  // A writer whose connection is open (the bench operations use the connection of the value writes).
  std::unique_ptr<CommonFacilityWriter> ConnectedWriter() {
    // The connecting comment write is made with bench handling off, so it creates no sample. The
    // flag is turned back on before the writer is returned.
    AppFacilityWriteState().QuilletEnabled = false;
    auto writer = NewWriter();
    // A comment write for variable 3 opens the connection that GetNextTextSampNum uses afterwards.
    // EXPECT is used because ASSERT cannot return from a function that returns a value.
    EXPECT_TRUE(writer->WriteCOMtoCorvaneTessary("P", 3, On14(0, 0), "connect"));
    AppFacilityWriteState().QuilletEnabled = true;
    return writer;
  }

  std::string Sample() const {
    return Query("SELECT samplenum, sampledefid, sampletypeid, datecollectiondue, rectype, scheduletype, locationid, "
                 "samplestatus, sampledby, sampledttime, customerid, labid, assignedtoid FROM ql_sample");
  }
  std::string Tests() const {
    return Query("SELECT varid, testid, methodid, sampledefid, scheduleid, recorder, datecomplete, analyzedby "
                 "FROM ql_sampletest ORDER BY recorder");
  }
};

TEST_P(BenchWriter, SampleIsCreatedFromItsDefinitionAndReceivedTestByTest) {
  auto writer = NewWriter();
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(9, 15), 1.0));
  // The number 240314-0001 is the write date 2024-03-14 followed by the first number of that day.
  // Status 4 and sampler 3 come from the write as NIMBRA.
  EXPECT_EQ(Sample(), "240314-0001|1|1|2024-03-14 09:15:00|0|One-Time|2|4|3|2024-03-14 09:15:00|1|1|2");
  // Only variable 1's test is complete, dated at the write and analysed by person 3. Variable 2's
  // test stays open.
  EXPECT_EQ(Tests(),
            "1|1|1|1|0|1|2024-03-14 09:15:00|3\n"
            "2|2|1|1|0|2||");
  EXPECT_EQ(Query("SELECT audituser FROM ql_sample"), "NIMBRA");
  EXPECT_TRUE(Logged("Sample "));

  // The last open test completes the sample.
  ASSERT_TRUE(WriteValue(*writer, "C", 2, On14(11, 0), 2.0));
  // Completing the last open test moves the sample to status 5 and keeps the first sampled time,
  // 09:15. No second sample is created.
  EXPECT_EQ(Query("SELECT samplestatus, sampledby, sampledttime FROM ql_sample"), "5|3|2024-03-14 09:15:00");
  EXPECT_EQ(Query("SELECT count(*) FROM ql_sampletest WHERE datecomplete IS NULL"), "0");
  EXPECT_EQ(Query("SELECT count(*) FROM ql_sample"), "1");

  // A test added later reopens it.
  Exec("INSERT INTO ql_sampletest (sampleid, varid, testid, recorder) SELECT id, 12, 1, 3 FROM ql_sample");
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(10, 0), 3.0));
  EXPECT_EQ(Query("SELECT samplestatus FROM ql_sample"), "4");
}

TEST_P(BenchWriter, ASampleWithEveryOtherTestCompleteIsFullyAnalysedAtOnce) {
  // Sample 500 already has variable 2's test complete. Completing variable 1 therefore finishes
  // the sample in one write, sampled at 07:45 by person 3.
  Exec("INSERT INTO ql_sample (id, samplenum, sampledefid, datecollectiondue, samplestatus, sampledby) "
       "VALUES (500, 'S-500', 1, '2024-03-14 00:00:00', 0, 0);"
       "INSERT INTO ql_sampletest (sampleid, varid, testid, recorder, datecomplete) VALUES "
       "(500, 1, 1, 1, NULL), (500, 2, 2, 2, '2024-03-13 12:00:00')");
  auto writer = NewWriter();
  ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(7, 45), 1.0));
  EXPECT_EQ(Query("SELECT samplestatus, sampledby, sampledttime FROM ql_sample"), "5|3|2024-03-14 07:45:00");
  EXPECT_EQ(Query("SELECT datecomplete, analyzedby FROM ql_sampletest WHERE varid = 1"), "2024-03-14 07:45:00|3");
}

TEST_P(BenchWriter, VariablesWithoutSampleOrDefinitionLeaveTheBenchAlone) {
  auto writer = NewWriter();
  // Variable 4 has no sample, so its value is stored physically but no sample row appears.
  ASSERT_TRUE(WriteValue(*writer, "F", 4, On14(9, 0), 1.0));
  EXPECT_TRUE(writer->PerfromedPhysicalWrite);
  EXPECT_EQ(Query("SELECT count(*) FROM ql_sample"), "0");
}

TEST_P(BenchWriter, UsersWithoutAPersonRowAreRecordedAsPersonOne) {
  struct Case {
    std::string user;
    std::string person;
  };
  // LAB TECH has person row 2. The other two names have no row and fall back to 1, including the
  // name that contains quotes.
  const std::vector<Case> cases = {{"LAB TECH", "2"}, {"Someone Else", "1"}, {"O'Brien' OR '1'='1", "1"}};
  for (const Case& c : cases) {
    // Samples are cleared before each case so each query below sees exactly one row.
    Exec("DELETE FROM ql_sampletest; DELETE FROM ql_sample");
    AppTessary().write_as_user = c.user;
    auto writer = NewWriter();
    ASSERT_TRUE(WriteValue(*writer, "P", 1, On14(9, 0), 1.0)) << c.user;
    EXPECT_EQ(Query("SELECT sampledby FROM ql_sample"), c.person) << c.user;
    EXPECT_EQ(Query("SELECT analyzedby FROM ql_sampletest WHERE varid = 1"), c.person) << c.user;
  }
}

TEST_P(BenchWriter, SampleNumbersFollowThePrefixAndFormat) {
  struct Case {
    std::string name;
    std::string prefix;
    std::string format;
    std::string seed_sql;
    std::string expected;
  };
  // Worked cases: after 11 the next number is 12. The two-digit width gives 12 as "12", and 99
  // plus one grows to "100" instead of wrapping. Year formats count only samples of the current
  // year, so a 2023 sample restarts at 1, and after 41 and 7 the next is 42. The format letters
  // are matched in either case. A missing format falls back to yymmdd-ssss.
  const std::vector<Case> cases = {
      {"default format, first of the day", "", "yymmdd-ssss", "", "240314-0001"},
      {"default format, after 11", "", "yymmdd-ssss",
       "INSERT INTO ql_lastsamplenum VALUES ('2024-03-14 00:00:00', 11)", "240314-0012"},
      {"two-digit format, 12th of the day", "", "YYMMDD-SS",
       "INSERT INTO ql_lastsamplenum VALUES ('2024-03-14 00:00:00', 11)", "240314-12"},
      {"two-digit format past its width", "Q", "yymmdd-ss",
       "INSERT INTO ql_lastsamplenum VALUES ('2024-03-14 00:00:00', 99)", "Q240314-100"},
      {"year format, none this year", "AB", "YYYYSSSSS",
       "INSERT INTO ql_sample (samplenum) VALUES ('AB202300077')", "AB202400001"},
      {"year format, after 41", "AB", "yyyysssss",
       "INSERT INTO ql_sample (samplenum) VALUES ('AB202400041'), ('AB202400007')", "AB202400042"},
      {"missing format setting", "", "", "DELETE FROM settings WHERE setting = 'QUILLET-SAMPLENUM-FORMAT'",
       "240314-0001"},
  };
  for (const Case& c : cases) {
    // Each case sets the format with an upsert and the prefix with an update, then runs its seed
    // SQL. The last case's seed deletes the format row again.
    Exec("DELETE FROM ql_sample; DELETE FROM ql_lastsamplenum;"
         "INSERT INTO settings (setting, curvalue) VALUES ('QUILLET-SAMPLENUM-FORMAT', '" +
         c.format + "') ON CONFLICT (setting) DO UPDATE SET curvalue = EXCLUDED.curvalue;"
         "UPDATE settings SET curvalue = '" + c.prefix + "' WHERE setting = 'SAMPLENUM_PREFIX';" + c.seed_sql);
    auto writer = ConnectedWriter();
    EXPECT_EQ(writer->GetNextTextSampNum(On14(16, 20)), c.expected) << c.name;
  }
  // Puts back the default format row that the last case deleted, so later tests find the setting.
  Exec("INSERT INTO settings (setting, curvalue) VALUES ('QUILLET-SAMPLENUM-FORMAT', 'yymmdd-ssss') "
       "ON CONFLICT (setting) DO NOTHING");
}

TEST_P(BenchWriter, TheDailyCounterCountsPerDayWhateverTheTime) {
  auto writer = ConnectedWriter();
  // The counter is kept per day at midnight. 06:00 and 17:30:05 share the 14th, and the 15th
  // starts again at 1.
  EXPECT_EQ(writer->GetNextTextSampNum(On14(6, 0)), "240314-0001");
  EXPECT_EQ(writer->GetNextTextSampNum(On14(17, 30, 5)), "240314-0002");
  EXPECT_EQ(writer->GetNextTextSampNum(DateTime::FromParts(2024, 3, 15, 6, 0)), "240315-0001");
  // Rows come back joined by newline and columns by "|": two day rows with counters 2 and 1.
  EXPECT_EQ(Query("SELECT dt, lastnum FROM ql_lastsamplenum ORDER BY dt"),
            "2024-03-14 00:00:00|2\n2024-03-15 00:00:00|1");
}

TEST_P(BenchWriter, TwoWritersNeverTakeTheSameSampleNumber) {
  constexpr int kEach = 25;
  // The two writers have separate connections, so the threads below compete through the database
  // for the same daily counter.
  auto first = ConnectedWriter();
  auto second = ConnectedWriter();
  std::vector<std::string> from_first;
  std::vector<std::string> from_second;
  const auto take = [](CommonFacilityWriter& writer, std::vector<std::string>& numbers) {
    for (int i = 0; i < kEach; ++i) numbers.push_back(writer.GetNextTextSampNum(On14(12, 0)));
  };
  // std::thread copies its arguments, so std::ref is needed for the lambda to fill the two vectors
  // declared here.
  std::thread one(take, std::ref(*first), std::ref(from_first));
  std::thread two(take, std::ref(*second), std::ref(from_second));
  one.join();
  two.join();
  std::set<std::string> distinct(from_first.begin(), from_first.end());
  distinct.insert(from_second.begin(), from_second.end());
  EXPECT_EQ(distinct.count("-1"), 0u);
  // 25 numbers from each thread must give 50 distinct values, and the stored counter must end at
  // 50.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(2 * kEach));
  EXPECT_EQ(Query("SELECT lastnum FROM ql_lastsamplenum"), std::to_string(2 * kEach));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BenchWriter, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
