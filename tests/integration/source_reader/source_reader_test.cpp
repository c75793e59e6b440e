/*
 * Tests CustomSource, which reads measurements and logbook entries, against the shared
 * ReaderWorld. SetUp points the program at the world's database and NimbraSim and at a fresh log
 * folder. Each test builds a reader, hands it a gatherer and runs Read for a facility and window.
 * It then walks the records and compares them with ReaderWorld::Expected, after sorting both lists
 * by the same key, and checks the read order separately. Tests cover a full read, a second read,
 * malformed answers, keys given directly, missing variables and stopping a read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "log/app_log.h"
#include "reader_world.h"
#include "source/custom_source.h"
#include "source/logbook_xref.h"
#include "support/program_setup.h"

namespace k27305 {
namespace testing {
namespace {

// The whole tenant lies between these UTC times.
const DateTime kTenantFrom = DateTime::FromParts(2024, 3, 29);
const DateTime kTenantTo = DateTime::FromParts(2024, 4, 2);

using Key = std::tuple<DateTime, std::string, std::string, std::string, std::string>;

// Both KeyOf overloads build the same tuple, so sorting both lists with them lines up each read
// record with its expected one; results are compared by their text.
Key KeyOf(const CommonTypeLimsMatchRec& r) {
  return {r.LimsCollectedDate, r.LimsLocation, r.LimsTest, VariantText(r.LimsResult), r.LIMSResultComment};
}
Key KeyOf(const ExpectedRecord& e) { return {e.collected, e.location, e.test, VariantText(e.result), e.comment}; }

// Collects records from the reader's current position to the end; a null record before the end
// fails the test and stops the walk.
std::vector<CommonTypeLimsMatchRec> Walk(CustomSource& reader) {
  std::vector<CommonTypeLimsMatchRec> records;
  for (; !reader.EOF_LimsRec(); reader.MoveNext_LimsRec()) {
    const CommonTypeLimsMatchRec* record = reader.Get_LimsRec();
    if (record == nullptr) {
      ADD_FAILURE() << "an empty position before the end";
      break;
    }
    records.push_back(*record);
  }
  return records;
}

void ExpectSameRecords(std::vector<CommonTypeLimsMatchRec> got, std::vector<ExpectedRecord> want) {
  std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return KeyOf(a) < KeyOf(b); });
  std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return KeyOf(a) < KeyOf(b); });
  // A size mismatch ends only this helper; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const CommonTypeLimsMatchRec& r = got[i];
    const ExpectedRecord& e = want[i];
    SCOPED_TRACE(e.what);
    EXPECT_EQ(r.LimsCollectedDate, e.collected);
    EXPECT_EQ(r.LimsLocation, e.location);
    EXPECT_EQ(r.LimsTest, e.test);
    EXPECT_EQ(VariantText(r.LimsUnits), e.units);
    EXPECT_EQ(r.LimsResult, e.result);
    EXPECT_EQ(r.LIMSResultComment, e.comment);
    EXPECT_EQ(VariantText(r.LimsAuditUser), e.audit_user);
    EXPECT_EQ(r.LimsAuditTimeStamp, e.audit_time);
    // Every record read must have status 1.
    EXPECT_EQ(r.LimsResultStatus, Variant(1.0));
  }
}

// Ordered by collected date; records of equal date keep the order in which they were read: measurements
// in the order of their location parameters, logbook entries after them.
void ExpectReadOrder(const std::vector<CommonTypeLimsMatchRec>& records) {
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CommonTypeLimsMatchRec& a = records[i - 1];
    const CommonTypeLimsMatchRec& b = records[i];
    ASSERT_LE(a.LimsCollectedDate, b.LimsCollectedDate) << "record " << i;
    // Only neighbours with equal dates are checked further, and a logbook entry may follow
    // anything.
    if (a.LimsCollectedDate != b.LimsCollectedDate || b.LimsTest == "LOGBOOK") continue;
    EXPECT_NE(a.LimsTest, "LOGBOOK") << "record " << i << ": a logbook entry before a measurement of its time";
    EXPECT_LE(std::tie(a.LimsLocation, a.LimsTest), std::tie(b.LimsLocation, b.LimsTest))
        << "record " << i << ": equal times out of read order";
  }
}

class SourceReaderTest : public ::testing::Test {
 protected:
  // The first call builds the shared world; later calls reuse it.
  void SetUp() override {
    World();
    UseDatabase(World().Db());
    UseCloud(World().Sim());
    UseLog(log_folder_.Path(), 9);
  }
  void TearDown() override {
    AppLog().closeLog();
    AppLog().Enabled(false);
    // The cross-reference outlives a test, and the first test expects exactly two entries, so it
    // is emptied after each test.
    SourceLogbookXref().Clear();
  }

  std::string LogText() const {
    std::string text;
    for (const auto& file : std::filesystem::directory_iterator(log_folder_.Path())) {
      if (file.is_regular_file()) text += ReadWholeFile(file.path().string());
    }
    return text;
  }

  // The reader takes local times, so the UTC bounds are converted here, while Expected is called
  // with the same bounds in UTC.
  void Read(CustomSource& reader, const std::string& facility, DateTime from_utc, DateTime to_utc, bool& error) {
    reader.PrepareForNextFacility(facility);
    reader.StartDate(BerlinLocal(from_utc));
    reader.EndDate(BerlinLocal(to_utc));
    reader.ReadLIMSdata(error);
  }

  TempFolder log_folder_{"k27305-reader-log"};
};

TEST_F(SourceReaderTest, ReadsWhatTheTenantHoldsForTheVariables) {
  // A file placed in the reader's cache folder before the reader is made must be gone afterwards.
  const std::string cached = log_folder_.File("cache/answer.json");
  std::filesystem::create_directories(log_folder_.File("cache"));
  WriteWholeFile(cached, "{}");

  CommonVarGatherer gatherer = World().Gatherer();
  gatherer.MoveFirst();
  const std::string first_facility = gatherer.Current_Facility();
  CustomSource reader;
  EXPECT_FALSE(std::filesystem::exists(cached)) << "the cache folder is emptied when the reader is made";
  reader.VarGatherer(gatherer);
  bool error = true;
  Read(reader, "FAC1", kTenantFrom, kTenantTo, error);
  ASSERT_FALSE(error) << LogText();

  const std::vector<ExpectedRecord> expected = World().Expected(kTenantFrom, kTenantTo);
  // Records collected at 03:00 local or later on 31 March lie in summer time; the window must hold
  // records on both sides of the switch.
  const auto summer = std::count_if(expected.begin(), expected.end(), [](const ExpectedRecord& e) {
    return e.collected >= DateTime::FromParts(2024, 3, 31, 3);
  });
  ASSERT_GT(summer, 0) << "the tenant reaches into summer time";
  ASSERT_LT(summer, static_cast<long>(expected.size())) << "the tenant starts in winter time";
  EXPECT_EQ(reader.RecordCount(), static_cast<long>(expected.size()));
  const std::vector<CommonTypeLimsMatchRec> records = Walk(reader);
  ExpectReadOrder(records);
  ExpectSameRecords(records, expected);
  // Past the end, the reader gives no record.
  EXPECT_EQ(reader.Get_LimsRec(), nullptr);

  // The gatherer was positioned before VarGatherer, and its current facility must be the same
  // after the read.
  EXPECT_EQ(gatherer.Current_Facility(), first_facility) << "the read moved the caller's facility cursor";
  const LogbookXref& xref = SourceLogbookXref();
  // One entry for each location of plant 1, both with id 2, matching the LBXREF_2 setting written
  // by GiveVariablesTenantKeys.
  EXPECT_EQ(xref.ids, (std::vector<std::string>{"2", "2"}));
  EXPECT_EQ(xref.facilities, (std::vector<std::string>{"FAC1", "FAC1"}));
  EXPECT_EQ(xref.locations, (std::vector<std::string>{"Plant 1\\Loc 1.1", "Plant 1\\Loc 1.2"}));

  const std::string log = LogText();
  for (const char* line :
       {"Login Successful", "Translations loaded: 6 parameters translated. ",
        "VARID FAC2.7:  LIMS_LOC or the LIMS_TEST is NULL, data cannot be imported for this variable",
        "Standard Measurement for PLANT 2\\LOC 2.1 PARAMETERTYPE.PAR1 LPID=200101 returned ", "Parsed: 3 Users",
        "5 symbols loaded from QENROOT"}) {
    EXPECT_NE(log.find(line), std::string::npos) << "log lacks: " << line;
  }
  EXPECT_EQ(log.find("LPID=200206 returned"), std::string::npos) << "a location parameter that feeds no variable was read";
  // The stand-in's tokens are "nst" and 40 hexadecimal digits.
  EXPECT_FALSE(std::regex_search(log, std::regex("nst[0-9a-f]{40}"))) << "the log holds an access token";
  for (const char* password : {"Lab&Pass=1 +x", "Lab%26Pass%3D1+%2Bx"}) {
    EXPECT_EQ(log.find(password), std::string::npos) << "the log holds the password";
  }
}

TEST_F(SourceReaderTest, SecondReadAppendsAndSortsAllRecords) {
  // The first read covers 31 March onward and the second ends one minute earlier. Measurement
  // windows include both ends, so no measurement lands in both lists.
  const DateTime split = DateTime::FromParts(2024, 3, 31);
  CustomSource reader;
  reader.VarGatherer(World().Gatherer());

  bool error = true;
  Read(reader, "FAC1", split, kTenantTo, error);
  ASSERT_FALSE(error) << LogText();
  const std::vector<ExpectedRecord> later = World().Expected(split, kTenantTo);
  ASSERT_EQ(reader.RecordCount(), static_cast<long>(later.size()));
  // The cursor is moved on before the second read. Walk starts at the current position, so getting
  // every record below shows that a new read starts again at the first record.
  reader.MoveNext_LimsRec();
  reader.MoveNext_LimsRec();

  // The expectation for each window is the whole Expected list, whichever facility is named. Both
  // reads together must hold the earlier and the later records.
  Read(reader, "FAC2", kTenantFrom, split.AddMinutes(-1), error);
  ASSERT_FALSE(error) << LogText();
  std::vector<ExpectedRecord> all = World().Expected(kTenantFrom, split.AddMinutes(-1));
  const std::size_t earlier = all.size();
  ASSERT_GT(earlier, 0u);
  all.insert(all.end(), later.begin(), later.end());
  EXPECT_EQ(reader.RecordCount(), static_cast<long>(all.size()));
  const std::vector<CommonTypeLimsMatchRec> records = Walk(reader);
  ExpectReadOrder(records);
  ExpectSameRecords(records, all);
  EXPECT_TRUE(reader.EOF_LimsRec());
  EXPECT_EQ(reader.Get_LimsRec(), nullptr);
}

TEST_F(SourceReaderTest, MalformedAnswerFailsTheReadAndKeepsWhatWasBuilt) {
  struct Case {
    std::string path;
    std::string reason;
    bool keeps_measurements;
  };
  // A malformed measurement answer leaves no records. A malformed logbook answer still keeps the
  // measurements already built.
  const std::vector<Case> cases = {
      {"/api/v4/StandardMeasurements", "GetStandardMeasurements answer is not valid JSON", false},
      {"/odata/LocationLogEntries", "GetLocLogEntries answer is not valid JSON", true},
  };
  const std::vector<ExpectedRecord> expected = World().Expected(kTenantFrom, kTenantTo);
  const auto measurements = std::count_if(expected.begin(), expected.end(),
                                          [](const ExpectedRecord& e) { return e.test != "LOGBOOK"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> args = ReaderWorld::SimOptions();
    args.insert(args.end(), {"--malformed", c.path});
    // Built with the same tenant options, so it holds the same data, and only the named path
    // answers with malformed JSON. UseCloud switches the program to it for this iteration.
    NimbraSim faulty(NimbraSimOptions{args});
    UseCloud(faulty);
    CustomSource reader;
    reader.VarGatherer(World().Gatherer());
    bool error = false;
    Read(reader, "FAC1", kTenantFrom, kTenantTo, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(reader.RecordCount(), c.keeps_measurements ? measurements : 0);
    EXPECT_NE(LogText().find("ReadLIMSdata() failed in CustomSource: " + c.reason), std::string::npos);
  }
}

TEST_F(SourceReaderTest, KeysGivenDirectlySelectWhatIsRead) {
  CustomSource reader;
  reader.VarGatherer(World().Gatherer());
  // Blanks and case differ from the tenant's keys, yet exactly Plant 1\Loc 1.2 Parameter 3 must be
  // read, so the keys match after trimming and ignoring case.
  reader.VariableKeys({{" plant 1\\loc 1.2", "PARAMETER 3 "}});
  bool error = true;
  Read(reader, "FAC1", kTenantFrom, kTenantTo, error);
  ASSERT_FALSE(error) << LogText();

  std::vector<ExpectedRecord> expected = World().Expected(kTenantFrom, kTenantTo);
  // Logbook entries stay expected: keys given directly narrow only the measurements.
  std::erase_if(expected, [](const ExpectedRecord& e) {
    return e.test != "LOGBOOK" && (e.location != "Plant 1\\Loc 1.2" || e.test != "Parameter 3");
  });
  ExpectSameRecords(Walk(reader), expected);
}

TEST_F(SourceReaderTest, ReadWithoutVariablesFindsNothingToImportInto) {
  // Has no VarGatherer call at all.
  CustomSource without_catalogue;
  bool error = false;
  Read(without_catalogue, "FAC1", kTenantFrom, kTenantTo, error);
  EXPECT_TRUE(error);

  CustomSource empty_catalogue;
  empty_catalogue.VarGatherer(CommonVarGatherer());
  error = false;
  Read(empty_catalogue, "FAC1", kTenantFrom, kTenantTo, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(empty_catalogue.RecordCount(), 0);
  EXPECT_NE(LogText().find("Nothing to import into at this time."), std::string::npos);

  CustomSource no_keys;
  no_keys.VarGatherer(World().Gatherer());
  // An empty key list fails too, even with a full gatherer.
  no_keys.VariableKeys({});
  error = false;
  Read(no_keys, "FAC1", kTenantFrom, kTenantTo, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(no_keys.RecordCount(), 0);
}

TEST_F(SourceReaderTest, AFollowedReadReportsItsStepsAndAStopEndsItBeforeTheNextRequest) {
  CustomSource reader;
  reader.VarGatherer(World().Gatherer());
  // Two keys give the total of 2 in the measurement steps.
  reader.VariableKeys({{"Plant 1\\Loc 1.2", "Parameter 3"}, {"Plant 2\\Loc 2.1", "Parameter 1"}});
  StopRequest stop;
  std::vector<CustomSource::ReadProgress> steps;
  reader.StopReadOn(stop);
  reader.OnReadProgress([&](const CustomSource::ReadProgress& progress) {
    steps.push_back(progress);
    // Stops once the first location parameter has been fetched.
    if (progress.done == 1) stop.Request();
  });
  bool error = false;
  Read(reader, "FAC1", kTenantFrom, kTenantTo, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(reader.LastReadFailure(), "the read was stopped on request");
  EXPECT_EQ(reader.RecordCount(), 0);
  std::vector<std::string> seen;
  for (const CustomSource::ReadProgress& step : steps) {
    seen.push_back(step.step + " " + std::to_string(step.done) + "/" + std::to_string(step.total));
  }
  // The first three steps report 0/0. Measurements report 0/2, then 1/2 after the first fetch,
  // where the stop is requested, and the read ends before its next request.
  EXPECT_EQ(seen, (std::vector<std::string>{"Signing in 0/0",
                                            "Reading translations, locations and bench sheets 0/0",
                                            "Reading the source keys of the variables 0/0",
                                            "Reading measurements 0/2", "Reading measurements 1/2"}));
  const std::string log = LogText();
  EXPECT_NE(log.find("ReadLIMSdata() in CustomSource stopped on request."), std::string::npos);
  EXPECT_NE(log.find("LPID="), std::string::npos) << "the first location parameter was fetched";
  EXPECT_EQ(log.find("GetOptionValues returned"), std::string::npos) << "the read went on after the stop";

  // Stopped before it starts, a read sends nothing at all.
  const std::size_t requests = World().Sim().RequestLog().size();
  CustomSource stopped;
  stopped.VarGatherer(World().Gatherer());
  stopped.StopReadOn(stop);
  Read(stopped, "FAC1", kTenantFrom, kTenantTo, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(World().Sim().RequestLog().size(), requests);
}

}  // namespace
}  // namespace testing
}  // namespace k27305
