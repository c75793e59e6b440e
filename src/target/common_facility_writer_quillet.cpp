#include <exception>
#include <stdexcept>

#include "log/app_log.h"
#include "log/log_activity.h"
#include "target/bound_sql.h"
#include "target/common_facility_writer.h"
#include "target/facility_write_state.h"
#include "target/odbc_connection.h"
#include "target/tessary_connection.h"
#include "target/value_table_common.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

constexpr std::string_view kDefaultSampleNumFormat = "yymmdd-ssss";
constexpr int kSampleNumberAttempts = 3;

std::string ZeroPadded(std::int64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::optional<std::string> Setting(OdbcConnection& cnn, std::string_view sql) {
  OdbcRecordset row = cnn.Query(sql);
  if (row.Eof()) return std::nullopt;
  return row.Text("CURVALUE");
}

// An empty or NULL text column, or (for a person) "0".
bool IsEmptyOrZero(const std::optional<std::string>& text) {
  if (!text) return true;
  const std::string trimmed = TrimBlanks(*text);
  return trimmed.empty() || trimmed == "0";
}

DbValue OrNull(const std::optional<std::int64_t>& value) { return value ? DbValue{*value} : DbValue{}; }

}  // namespace

bool CommonFacilityWriter::CheckDatesForQuillet(DateTime dtSlotDate, DateTime dtEnteredDate) const {
  const DateTime yesterday = clock_->Now().DateOnly().AddDays(-1);
  return dtSlotDate > yesterday && dtSlotDate <= dtEnteredDate.DateOnly();
}

std::string CommonFacilityWriter::GetQuilletPersonID(const std::string& user) {
  const std::string& field = AppFacilityWriteState().QuilletPeopleField;
  if (!IsPlainIdentifier(field)) {
    LogActivity("The bench people field name '" + field + "' is not a column name; person 1 is used.", 0);
    return "1";
  }
  OdbcRecordset row = QueryBound(Connection(), "SELECT ID FROM QL_PEOPLE WHERE " + field + " = ?", {user});
  if (row.Eof()) return "1";
  const std::optional<std::string> id = row.Text("ID");
  return id ? TrimBlanks(*id) : "1";
}

std::optional<std::int64_t> CommonFacilityWriter::FindQuilletSample(int VarId, DateTime start, DateTime end) {
  OdbcRecordset rows =
      QueryBound(Connection(),
                 "select QL_Sample.ID from QL_SampleTest,QL_Sample where QL_Sampletest.SampleID = QL_Sample.ID and "
                 "((SampleDttime >=  ? and SampleDtTime <  ?) or (SampleDtTime is Null and "
                 "QL_SAMPLE.DateCollectionDue >= ? and QL_Sample.DateCollectionDue < ?)) and VarID = " +
                     std::to_string(VarId),
                 {start, end, start, end});
  if (rows.Eof()) return std::nullopt;
  return rows.Int64(std::size_t{0});
}

bool CommonFacilityWriter::WriteToQuillet(std::string_view strVarType, int VarId, DateTime DateStamp, DateTime) {
  try {
    PerformedBenchSampleWrite = false;
    OdbcConnection& cnn = Connection();
    const std::string user = GetAuditUser();
    const std::string person = GetQuilletPersonID(user);
    const std::int64_t person_id = std::stoll(person);
    const DateTime start = NormalizeDateForVarType(DateStamp, strVarType);
    const DateTime end = start.AddSeconds(kSecondsPerDay / VarTypeReadingsPerDay(strVarType));
    const std::string var = std::to_string(VarId);

    std::optional<std::int64_t> sample = FindQuilletSample(VarId, start, end);
    if (!sample) {
      OdbcRecordset definition = cnn.Query(
          "SELECT SAMPLEDEFID,NAME FROM QL_SAMPLEDEFTEST,QL_SAMPLEDEF WHERE "
          "QL_SAMPLEDEFTEST.SAMPLEDEFID=QL_SAMPLEDEF.ID AND VARID = " +
          var);
      if (definition.Eof()) return true;
      const std::optional<std::int64_t> definition_id = definition.Int64("SAMPLEDEFID");
      if (!definition_id) return true;
      CreateQuilletSample(*definition_id, DateStamp);
      sample = FindQuilletSample(VarId, start, end);
      if (!sample) return true;
    }

    const std::string id = std::to_string(*sample);
    OdbcRecordset row = cnn.Query(
        "SELECT ID,SAMPLEDTTIME,SAMPLESTATUS,SAMPLEDBY, AUDITUSER,AUDITTIMESTAMP FROM QL_SAMPLE WHERE ID = " + id);
    if (row.Eof()) return true;
    const std::int64_t status = row.Int64("SAMPLESTATUS").value_or(0);
    const auto open_tests = [&] {
      return cnn.Query("SELECT COUNT(*) FROM QL_SAMPLETEST WHERE SAMPLEID = " + id +
                       " AND DATECOMPLETE IS NULL AND VARID <> " + var)
          .Int64(std::size_t{0})
          .value_or(0);
    };
    const std::string sampled = " Sampled at " + DateStamp.Format("mm/dd/yyyy hh:nn:ss") + " by " + user + " (" +
                                person + ")";
    const auto set_status = [&](std::int64_t new_status) {
      ExecuteBound(cnn, "UPDATE QL_SAMPLE SET SampleStatus = ?, AuditUser = ?, AuditTimeStamp = ? WHERE ID = " + id,
                   {new_status, user, Now()});
    };
    if (status == 0) {
      if (open_tests() > 0) {
        ExecuteBound(cnn,
                     "UPDATE QL_SAMPLE SET SampleStatus = 4, SampleDtTime = ?, SAMPLEDBY = ?, AuditUser = ?, "
                     "AuditTimeStamp = ? WHERE ID = " +
                         id,
                     {DateStamp, person_id, user, Now()});
        LogActivity("Sample " + id + " Rcvd. " + sampled, 0);
      } else {
        const std::optional<DateTime> sampled_at = row.Date("SAMPLEDTTIME");
        const DbValue when = sampled_at ? DbValue{*sampled_at} : DbValue{DateStamp};
        const DbValue by = IsEmptyOrZero(row.Text("SAMPLEDBY")) ? DbValue{person_id} : OrNull(row.Int64("SAMPLEDBY"));
        ExecuteBound(cnn,
                     "UPDATE QL_SAMPLE SET SampleStatus = 5, SampleDtTime = ?, SAMPLEDBY = ?, AuditUser = ?, "
                     "AuditTimeStamp = ? WHERE ID = " +
                         id,
                     {when, by, user, Now()});
        LogActivity("Sample " + id + " Rcvd and fully analyzed. " + sampled, 0);
      }
    } else if (status == 5) {
      if (open_tests() > 0) set_status(4);
    } else if (status == 4) {
      // The last open test completed: the sample is now fully analysed.
      if (open_tests() == 0) {
        set_status(5);
        LogActivity("Sample " + id + " Rcvd and fully analyzed. " + sampled, 0);
      }
    }

    if (status < 6) {
      OdbcRecordset test =
          cnn.Query("SELECT * FROM QL_SAMPLETEST WHERE SAMPLEID = " + id + " AND VARID = " + var);
      if (!test.Eof()) {
        const std::optional<std::int64_t> test_id = test.Int64("ID");
        if (!test_id) throw std::runtime_error("sample test of sample " + id + " has no ID");
        ExecuteBound(cnn,
                     "UPDATE QL_SAMPLETEST SET DATECOMPLETE = ?, ANALYZEDBY = ?, AUDITUSER = ?, AUDITTIMESTAMP = ? "
                     "WHERE ID = " +
                         std::to_string(*test_id),
                     {DateStamp, person_id, user, Now()});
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

void CommonFacilityWriter::CreateQuilletSample(std::int64_t SampleDefId, DateTime DateStamp) {
  OdbcConnection& cnn = Connection();
  const std::string number = GetNextTextSampNum(DateStamp);
  if (number == "-1") throw std::runtime_error("no sample number for a new sample");
  const std::string def = std::to_string(SampleDefId);
  OdbcRecordset definition = cnn.Query("SELECT * FROM QL_SAMPLEDEF WHERE ID = " + def);
  if (definition.Eof()) throw std::runtime_error("sample definition " + def + " does not exist");
  ExecuteBound(cnn,
               "INSERT INTO QL_SAMPLE (SampleNum, SampleDefId, SampleTypeId, DateCollectionDue, RecType, "
               "ScheduleType, LocationId, SampleStatus, SampledBy, CUSTOMERID, LABID, ASSIGNEDTOID, AuditUser, "
               "AuditTimeStamp) VALUES (?, " +
                   def + ", ?, ?, 0, 'One-Time', ?, 0, 0, ?, ?, ?, 'K27305', ?)",
               {number, OrNull(definition.Int64("DefaultSampleTypeId")), DateStamp,
                OrNull(definition.Int64("LocationID")), OrNull(definition.Int64("CUSTOMERID")),
                OrNull(definition.Int64("LABID")), OrNull(definition.Int64("ASSIGNEDTOID")), Now()});
  // Read back in every dialect: the server assigns the key of the new row.
  const std::optional<std::int64_t> sample_id =
      QueryBound(cnn, "SELECT MAX(ID) FROM QL_SAMPLE WHERE SampleNum = ? AND SampleDefId = " + def, {number})
          .Int64(std::size_t{0});
  if (!sample_id) throw std::runtime_error("the new sample " + number + " has no ID");

  OdbcRecordset tests = cnn.Query(
      "SELECT *,QL_TEST.METHODID FROM QL_SAMPLEDEFTEST,QL_TEST  WHERE QL_SAMPLEDEFTEST.TESTID = QL_TEST.ID AND "
      "SAMPLEDEFID = " +
      def);
  std::int64_t order = 0;
  for (; !tests.Eof(); tests.MoveNext()) {
    // The last METHODID column is the one asked for explicitly.
    const std::optional<std::int64_t> method = tests.Int64(tests.FieldCount() - 1);
    ExecuteBound(cnn,
                 "INSERT INTO QL_SAMPLETEST (VarId, SampleID, TestId, MethodId, SampleDefId, ScheduleId, RecOrder) "
                 "VALUES (?, ?, ?, ?, " +
                     def + ", 0, ?)",
                 {OrNull(tests.Int64("VARID")), *sample_id, OrNull(tests.Int64("TESTID")), OrNull(method), ++order});
  }
}

std::string CommonFacilityWriter::GetNextTextSampNum(DateTime inDate) {
  try {
    OdbcConnection& cnn = Connection();
    const std::string prefix =
        Setting(cnn, "Select CURVALUE From SETTINGS Where SETTING = 'SAMPLENUM_PREFIX'").value_or("");
    std::string format =
        Setting(cnn, "Select CURVALUE From SETTINGS Where SETTING = 'QUILLET-SAMPLENUM-FORMAT'").value_or("");
    if (format.empty()) format = kDefaultSampleNumFormat;
    const std::string upper = UpperAscii(format);
    if (upper == "YYYYSSSSS") {
      const std::string year = clock_->Now().Format("yyyy");
      const std::optional<std::int64_t> last =
          cnn.Query("Select MAX(CAST(SUBSTRING(SAMPLENUM," + std::to_string(prefix.size() + 5) +
                    ",5) as INT)) from QL_SAMPLE WHERE SUBSTRING(SAMPLENUM," + std::to_string(prefix.size() + 1) +
                    ",4) = '" + year + "'")
              .Int64(std::size_t{0});
      return prefix + year + ZeroPadded(last.value_or(0) + 1, 5);
    }
    const int n = NextDailySampleNum(inDate);
    return prefix + inDate.Format("yymmdd") + "-" + ZeroPadded(n, upper == "YYMMDD-SS" ? 2 : 4);
  } catch (const std::exception& error) {
    LogActivity(std::string("GetNextTextSampNum Error:") + error.what(), 0);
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
      if (attempt >= kSampleNumberAttempts) throw;
    }
  }
}

}  // namespace k27305
