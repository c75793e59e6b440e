/*
 * Keeps the laboratory bench in step with written values. UpdateBench finds the bench sample that
 * covers the value's slot; when there is none, it creates a one-time sample, with its tests, from
 * the variable's sample definition. It then moves the sample's status and completes the variable's
 * test. A new sample takes its number from GetNextTextSampNum, which reads the number format from
 * SETTINGS and, for the daily forms, uses the per-day counter kept by NextDailySampleNum. All of
 * these run on the facility connection, so they need ConnectOnDemand to have opened it.
 */
#include <exception>
#include <stdexcept>

#include "log/app_log.h"
#include "log/log_activity.h"
#include "odbc/bound_sql.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement_cache.h"
#include "target/common_facility_writer.h"
#include "target/facility_write_state.h"
#include "target/quillet_samples.h"
#include "target/tessary_connection.h"
#include "target/value_table_common.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// This format is used when SETTINGS has no QUILLET-SAMPLENUM-FORMAT value or an empty one, and it
// selects the 4-digit daily form.
constexpr std::string_view kDefaultSampleNumFormat = "yymmdd-ssss";
// The daily counter's transaction is tried this many times before its error is passed on.
constexpr int kSampleNumberAttempts = 3;

std::string ZeroPadded(std::int64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  // Pads but never truncates: 7 at width 4 gives 0007, while 123456 at width 4 stays 123456.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::optional<std::string> Setting(OdbcConnection& cnn, std::string_view sql) {
  OdbcRecordset row = cnn.Query(sql);
  // With no row the result is nullopt, which the callers turn into an empty setting.
  if (row.Eof()) return std::nullopt;
  return row.Text("CURVALUE");
}

// A missing integer becomes SQL NULL rather than 0.
DbValue OrNull(const std::optional<std::int64_t>& value) { return value ? DbValue{*value} : DbValue{}; }

}  // namespace

bool CommonFacilityWriter::CheckDatesForQuillet(DateTime dtSlotDate, DateTime dtEnteredDate) const {
  // Dates come from the injected clock. A slot exactly at yesterday's midnight fails, and a slot
  // at midnight of the entered day passes. A slot later on the entered day fails, because it lies
  // after that midnight.
  const DateTime yesterday = clock_->Now().DateOnly().AddDays(-1);
  return dtSlotDate > yesterday && dtSlotDate <= dtEnteredDate.DateOnly();
}

std::string CommonFacilityWriter::GetQuilletPersonID(const std::string& user) {
  const std::string& field = AppFacilityWriteState().QuilletPeopleField;
  // Only a plain identifier is handed on as the column name; anything else falls back to person 1.
  if (!IsPlainIdentifier(field)) {
    LogActivity("The bench people field name '" + field + "' is not a column name; person 1 is used.", 0);
    return "1";
  }
  const std::optional<std::string> id = Bench().Person(field, user);
  // When no person matches the user, person 1 is used as well.
  return id ? TrimBlanks(*id) : "1";
}

bool CommonFacilityWriter::WriteToQuillet(std::string_view strVarType, int VarId, DateTime DateStamp,
                                          DateTime EnteredDateStamp) {
  return UpdateBench(strVarType, VarId, DateStamp, EnteredDateStamp, false);
}

bool CommonFacilityWriter::UpdateBench(std::string_view strVarType, int VarId, DateTime DateStamp, DateTime,
                                       bool only_open) {
  try {
    // The flag is cleared first, so an early return or a failure reports no bench write.
    PerformedBenchSampleWrite = false;
    QuilletSamples& bench = Bench();
    const std::string user = GetAuditUser();
    const std::string person = GetQuilletPersonID(user);
    // A person id that is not a number throws here, and the update returns false.
    const std::int64_t person_id = std::stoll(person);
    const DateTime start = NormalizeDateForVarType(DateStamp, strVarType);
    // The slot ends one reading interval later, a day divided by the readings per day; for 24
    // readings that is 3600 seconds.
    const DateTime end = start.AddSeconds(kSecondsPerDay / VarTypeReadingsPerDay(strVarType));

    QuilletSamples::Sample* sample = bench.Find(VarId, start, end);
    if (sample == nullptr) {
      const std::optional<std::int64_t> definition = bench.DefinitionOf(VarId);
      // A variable without a sample definition has no bench work, so the call returns true and
      // writes nothing.
      if (!definition) return true;
      // The new sample is registered in the bench cache and sought again, so the cache decides
      // whether it covers the slot.
      bench.Created(CreateQuilletSample(*definition, DateStamp), DateStamp);
      sample = bench.Find(VarId, start, end);
      if (sample == nullptr) return true;
    }
    // With only_open, a missing test or one already complete leaves the sample untouched.
    if (only_open) {
      const QuilletSamples::Test* test = sample->TestOf(VarId);
      if (test == nullptr || test->completed) return true;
    }

    const std::string id = std::to_string(sample->id);
    const std::string var = std::to_string(VarId);
    const std::int64_t status = sample->status;
    // The number of other open tests on the sample decides between status 4 and status 5 below.
    const std::int64_t open_tests = sample->OpenTestsBesides(VarId);
    const std::string sampled =
        " Sampled at " + DateStamp.Format("mm/dd/yyyy hh:nn:ss") + " by " + user + " (" + person + ")";
    // Status 0 becomes 4 when other tests are open, and the sample takes this value's time and
    // person. It becomes 5 when no other test is open, keeping any sampling time or nonzero person
    // already set.
    if (status == 0) {
      if (open_tests > 0) {
        sample->status = 4;
        sample->sampled_at = DateStamp;
        sample->sampled_by = person_id;
        bench.UpdateSample(*sample, user, Now());
        LogActivity("Sample " + id + " Rcvd. " + sampled, 0);
      } else {
        sample->status = 5;
        if (!sample->sampled_at) sample->sampled_at = DateStamp;
        if (!sample->sampled_by || *sample->sampled_by == 0) sample->sampled_by = person_id;
        bench.UpdateSample(*sample, user, Now());
        LogActivity("Sample " + id + " Rcvd and fully analyzed. " + sampled, 0);
      }
    } else if (status == 5) {
      // Status 5 goes back to 4 when other tests are open. Only the status is updated, and nothing
      // is logged.
      if (open_tests > 0) {
        sample->status = 4;
        bench.UpdateSampleStatus(*sample, user, Now());
      }
    } else if (status == 4) {
      // The last open test completed: the sample is now fully analysed.
      if (open_tests == 0) {
        sample->status = 5;
        bench.UpdateSampleStatus(*sample, user, Now());
        LogActivity("Sample " + id + " Rcvd and fully analyzed. " + sampled, 0);
      }
    }

    // A sample with status 6 or more keeps its tests as they are. Below 6, the variable's test, if
    // there is one, is completed and counted as a bench write.
    if (status < 6) {
      if (QuilletSamples::Test* test = sample->TestOf(VarId)) {
        bench.CompleteTest(*test, DateStamp, person_id, user, Now());
        LogActivity("SampleTest " + id + " - " + var + " updated", 0);
        PerformedBenchSampleWrite = true;
      }
    }
    return true;
  } catch (const std::exception& error) {
    AppLog().WriteLog("WriteToQuillet: " + std::string(error.what()), 1);
    return false;
  }
}

std::int64_t CommonFacilityWriter::CreateQuilletSample(std::int64_t SampleDefId, DateTime DateStamp) {
  OdbcStatementCache& statements = Statements();
  const std::string number = GetNextTextSampNum(DateStamp);
  // A failed number stops the creation before any row is written.
  if (number == "-1") throw std::runtime_error("no sample number for a new sample");
  const DbValue def = SampleDefId;
  OdbcRecordset definition = statements.Query("SELECT * FROM QL_SAMPLEDEF WHERE ID = ?", {def});
  if (definition.Eof())
    throw std::runtime_error("sample definition " + std::to_string(SampleDefId) + " does not exist");
  // The definition's sample type, location, customer, lab and assignee are copied, as NULL when
  // missing. The sample starts with status 0 and is due at the value's date.
  statements.Execute(
      "INSERT INTO QL_SAMPLE (SampleNum, SampleDefId, SampleTypeId, DateCollectionDue, RecType, "
      "ScheduleType, "
      "LocationId, SampleStatus, SampledBy, CUSTOMERID, LABID, ASSIGNEDTOID, AuditUser, AuditTimeStamp) "
      "VALUES "
      "(?, ?, ?, ?, 0, 'One-Time', ?, 0, 0, ?, ?, ?, 'K27305', ?)",
      {number, def, OrNull(definition.Int64("DefaultSampleTypeId")), DateStamp,
       OrNull(definition.Int64("LocationID")), OrNull(definition.Int64("CUSTOMERID")),
       OrNull(definition.Int64("LABID")), OrNull(definition.Int64("ASSIGNEDTOID")), Now()});
  // Read back in every dialect: the server assigns the key of the new row.
  const std::optional<std::int64_t> sample_id =
      statements.Query("SELECT MAX(ID) FROM QL_SAMPLE WHERE SampleNum = ? AND SampleDefId = ?", {number, def})
          .Int64(std::size_t{0});
  // Without a new id the tests have nothing to attach to, so the creation stops here.
  if (!sample_id) throw std::runtime_error("the new sample " + number + " has no ID");

  OdbcRecordset tests = statements.Query(
      "SELECT *,QL_TEST.METHODID FROM QL_SAMPLEDEFTEST,QL_TEST  WHERE QL_SAMPLEDEFTEST.TESTID = QL_TEST.ID "
      "AND "
      "SAMPLEDEFID = ?",
      {def});
  // RecOrder numbers the tests 1, 2, 3 and so on, in the order the query returns them.
  std::int64_t order = 0;
  for (; !tests.Eof(); tests.MoveNext()) {
    // The last METHODID column is the one asked for explicitly.
    const std::optional<std::int64_t> method = tests.Int64(tests.FieldCount() - 1);
    statements.Execute(
        "INSERT INTO QL_SAMPLETEST (VarId, SampleID, TestId, MethodId, SampleDefId, ScheduleId, RecOrder) "
        "VALUES (?, ?, ?, ?, ?, 0, ?)",
        {OrNull(tests.Int64("VARID")), *sample_id, OrNull(tests.Int64("TESTID")), OrNull(method), def,
         ++order});
  }
  return *sample_id;
}

std::string CommonFacilityWriter::GetNextTextSampNum(DateTime inDate) {
  try {
    OdbcConnection& cnn = Connection();
    // A missing prefix is empty, a missing or empty format takes the default, and the format is
    // compared without regard to case.
    const std::string prefix =
        Setting(cnn, "Select CURVALUE From SETTINGS Where SETTING = 'SAMPLENUM_PREFIX'").value_or("");
    std::string format =
        Setting(cnn, "Select CURVALUE From SETTINGS Where SETTING = 'QUILLET-SAMPLENUM-FORMAT'").value_or("");
    if (format.empty()) format = kDefaultSampleNumFormat;
    const std::string upper = UpperAscii(format);
    // Yearly form: prefix, four-digit year, and a five-digit counter one above the year's highest.
    // With prefix AB, characters 3 to 6 hold the year and 7 to 11 the counter, so a highest
    // counter of 41 gives AB, the year, then 00042.
    if (upper == "YYYYSSSSS") {
      const std::string year = clock_->Now().Format("yyyy");
      const std::optional<std::int64_t> last =
          cnn.Query("Select MAX(CAST(SUBSTRING(SAMPLENUM," + std::to_string(prefix.size() + 5) +
                    ",5) as INT)) from QL_SAMPLE WHERE SUBSTRING(SAMPLENUM," + std::to_string(prefix.size() + 1) +
                    ",4) = '" + year + "'")
              .Int64(std::size_t{0});
      return prefix + year + ZeroPadded(last.value_or(0) + 1, 5);
    }
    // Every other format uses the daily counter: prefix, yymmdd, a dash, then 2 digits for
    // YYMMDD-SS or 4 digits otherwise. Padding never cuts a counter with more digits.
    const int n = NextDailySampleNum(inDate);
    return prefix + inDate.Format("yymmdd") + "-" + ZeroPadded(n, upper == "YYMMDD-SS" ? 2 : 4);
  } catch (const std::exception& error) {
    LogActivity(std::string("GetNextTextSampNum Error:") + error.what(), 0);
    // Callers check for "-1"; the error itself is only logged.
    return "-1";
  }
}

int CommonFacilityWriter::NextDailySampleNum(DateTime day) {
  OdbcConnection& cnn = Connection();
  // One counter row per day. The row is incremented and read back in one transaction, so the UPDATE's row
  // lock makes a second writer wait for the first one's number; two writers adding the day's first row at
  // once make one insert fail, and that writer starts again.
  const DateTime date = day.DateOnly();
  for (int attempt = 1;; ++attempt) {
    try {
      OdbcTransaction transaction(cnn);
      // When no row was touched, the day has no counter yet and its first number is 1.
      const std::int64_t touched =
          ExecuteBound(cnn, "Update QL_LastSampleNum Set LastNum = LastNum + 1 Where Dt = ?", {date});
      int n = 1;
      if (touched > 0) {
        const std::optional<std::int64_t> last =
            QueryBound(cnn, "Select LastNum from QL_LastSampleNum Where Dt = ?", {date}).Int64("LastNum");
        if (!last) throw std::runtime_error("the sample counter of the day has no number");
        n = static_cast<int>(*last);
      } else {
        ExecuteBound(cnn, "Insert into QL_LastSampleNum (Dt,LastNum) VALUES (?,1)", {date});
      }
      transaction.Commit();
      return n;
    } catch (const std::exception&) {
      // The first two failures start over with a new transaction; the third is rethrown to
      // GetNextTextSampNum, which turns it into "-1".
      if (attempt >= kSampleNumberAttempts) throw;
    }
  }
}

}  // namespace k27305
