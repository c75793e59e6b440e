#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "config/qen_configuration.h"
#include "source/bench_sheets.h"
#include "source/cloud_data_request.h"
#include "source/common_type_lims_match_rec.h"
#include "source/http_session.h"
#include "source/nimbra_reference.h"
#include "source/source_records.h"
#include "source/transport_settings.h"
#include "target/common_var_gatherer.h"
#include "util/date_time.h"
#include "util/stop_request.h"

namespace k27305 {

// The source reader: signs in to the Nimbra platform, reads what the import needs for the run's window and
// lends the resulting source records to the import run one at a time. One reader serves a whole import
// run; its HTTPS connection stays open between requests.
class CustomSource {
 public:
  // Reads the source settings once (the configuration must define the "K27305" keys) and applies the
  // bench-module settings process-wide. Throws NumberedError 10781 when a key is not defined.
  explicit CustomSource(const QENConfiguration& config = AppConfig());
  ~CustomSource();
  CustomSource(const CustomSource&) = delete;
  CustomSource& operator=(const CustomSource&) = delete;

  // The window to read, local time.
  void StartDate(DateTime value) { start_date_ = value; }
  DateTime StartDate() const { return start_date_; }
  void EndDate(DateTime value) { end_date_ = value; }
  DateTime EndDate() const { return end_date_; }

  // Kept for the import run; the reader never sets it to true.
  void HoldLastRundate(bool value) { hold_last_rundate_ = value; }
  bool HoldLastRundate() const { return hold_last_rundate_; }

  // "[Nimbra Username:] " + the configured user name + a tab.
  std::string LogCustomSourceQuery() const;
  // The source has no connection string: always "N/A".
  static std::string GenerateSourceConnString(bool MaskPassword);
  // Nothing to release or clean up; kept so that every source offers the same operations.
  void DestroyConnection() {}
  void FinishRun_CleanUp() {}
  // Signs in and reads the parameter translations. The report is one line: "Login Successful; N parameters
  // translated", or why the check failed; it never holds a secret.
  bool TestConnection(std::string& report);
  // The same, handing back the translated parameters (by name) for the settings dialog's list.
  bool TestConnection(std::string& report, std::vector<ParameterTranslation>& parameters);
  // --- The read and the record cursor: implemented in custom_source_read.cpp ---
  // A whole read of the window; executionErrorOccured is true unless it ran to its end.
  void ReadLIMSdata(bool& executionErrorOccured);
  // Why the last read did not run to its end; empty after one that did.
  const std::string& LastReadFailure() const { return last_read_failure_; }

  // What a read is doing: its step and, while measurements are fetched, how many of how many location
  // parameters are done (0 of 0 otherwise).
  struct ReadProgress {
    std::string step;
    int done = 0;
    int total = 0;
  };
  // Called on the reading thread at each step of a read (the source test form shows it).
  void OnReadProgress(std::function<void(const ReadProgress&)> progress) { progress_ = std::move(progress); }
  // Once `stop` is requested a read ends at once, a request under way included, and reports a failed read.
  // `stop` must outlive the reader.
  void StopReadOn(const StopRequest& stop);
  long RecordCount() const;
  // The collected dates of the first and the last record (the records come in date order); none without
  // records.
  std::optional<std::pair<DateTime, DateTime>> CollectedDates() const;
  // True when the cursor is at or past RecordCount.
  bool EOF_LimsRec() const;
  // The record at the cursor, lent until the cursor moves; nullptr at the end.
  const CommonTypeLimsMatchRec* Get_LimsRec() const;
  void MoveNext_LimsRec();
  // A read appends to the records of earlier reads; the import run empties them before each facility's
  // read so that a facility walks only what was read for its own window. Records of a whole read are kept
  // aside: a next read of the same window after it uses them again instead of fetching them anew.
  void DiscardRecords();
  // Resets HoldLastRundate and sets up the logbook cross-reference of that facility.
  void PrepareForNextFacility(const std::string& facilityName);

 private:
  friend struct CustomSourceTestPeer;

  // --- Sign-in: custom_source_signin.cpp ---

  // "https://" + servicePrefix + the configured address from its first "-" on. Throws
  // std::invalid_argument when the address has no "-" in its host name.
  static std::string BuildServiceUrl(std::string_view configuredUrl, std::string_view servicePrefix);
  // The plain account password of its stored form. Throws std::runtime_error when the stored form cannot
  // be read with this installation's key.
  static std::string DecryptPassword(std::string_view stored);
  // Signs in with the configured account and replaces the token: with the new token, or with an empty one
  // when the platform refused. Throws CloudRequestError when the sign-in got no answer.
  void AcquireAccessToken(std::string& token);

  // --- Data requests: custom_source_requests.cpp ---
  // Each returns the answer text; an HTTP error gives the text or an empty text as the request's rule
  // says. Each throws CloudRequestError when a request got no answer, and std::invalid_argument when the
  // configured address cannot give the service address.

  std::string GetTranslations(std::string& token);
  std::string GetPOV(std::string& token);
  std::string GetLocations(std::string& token);
  std::string GetCustomBenchSheets(std::string& token);
  // Renews the token once and repeats when the platform answers 401.
  std::string GetLP(std::string& token);
  // Renews the token once and repeats when the platform answers 401.
  std::string GetStandardMeasurements(std::string& token, const std::string& LPID);
  std::string GetOptionValues(std::string& token);
  std::string GetLocLogEntries(std::string& token);
  std::string GetUsers(std::string& token);
  std::string GetMeasurementsOData(std::string& token);
  std::string GetNotes(std::string& token);
  std::string GetMeasurementTransactions(std::string& token);

  enum class OnHttpError {
    kReturnAnswer,    // the error answer is returned as if it were data
    kLogAndEmpty,     // "<name> response returned error <status>" and an empty text
    kRenewOnceOn401,  // the answers that carry values: a first 401 renews the token and repeats the request;
                      // any error left after that fails the whole read, so that it is retried and no value
                      // of the window is silently missing
  };
  // Sends through `send` (which calls the request's operation) with the current token and applies the rule.
  std::string Fetch(std::string& token, CloudDataRequest& request, std::string_view name, OnHttpError rule,
                    const std::function<void()>& send);
  std::string ServiceUrl(std::string_view servicePrefix) const;

  // The local date-time as UTC text "yyyy-mm-ddThh:mm:ssZ"; with whole_minute the seconds are "00".
  static std::string UtcWindowText(DateTime local, bool whole_minute = false);

  static TransportSettings ReadTransportSettings(const QENConfiguration& config);

  // The window and the import run's flag.
  DateTime start_date_;
  DateTime end_date_;
  bool hold_last_rundate_ = false;

  // Settings read at creation.
  std::string nimbra_url_;
  std::string nimbra_username_;
  std::string nimbra_pwd_;  // stored form; unscrambled only for the sign-in
  std::string audit_user_form_;
  bool identity_server_4_ = false;
  std::string client_id_;
  std::string client_secret_;  // plain or stored form, as the setting holds it
  std::string scope_;

  std::string access_token_;
  HttpSession session_;

  // The records of all reads so far, the cursor of the walk and the record lent at it.
  SourceRecords records_;
  std::size_t cursor_ = 0;
  mutable std::optional<CommonTypeLimsMatchRec> lent_;
  mutable std::size_t lent_at_ = 0;

  // The last read that ran to its end onto no records, and what its logbook cross-reference was made of,
  // while its records are kept aside for a read of the same window.
  struct WholeRead {
    DateTime start;
    DateTime end;
    NimbraReference reference;
    std::optional<std::vector<CustomBenchSheet>> bench_sheets;  // none: the answer was empty
  };
  std::optional<WholeRead> whole_read_;
  SourceRecords kept_records_;

  // --- The read's own state: custom_source_read.cpp ---
 public:
  // The facilities and variables of the run, whose source keys select the location parameters to read. The
  // reader walks its own copy, so the caller's facility cursor stays where it is. Without it a read finds
  // nothing to import into.
  void VarGatherer(const CommonVarGatherer& gatherer);
  // The LIMS location and test of every variable to read for, when the variables do not come from the target
  // database (a variable list read from a file); takes the place of the gatherer's variables.
  void VariableKeys(std::vector<std::pair<std::string, std::string>> keys);

 private:
  struct ReadState;
  // Deletes every file of the cache folder (program folder + "/cache") when the reader is made.
  struct CacheFolder {
    CacheFolder();
  };
  // The steps of a read in their order; false when there is nothing to import into. Each throws on failure.
  bool ReadSource(ReadState& state);
  // Uses the records kept aside when they were read for the same window; false when there are none to use.
  bool ReuseWholeRead();
  void BuildXref(const std::optional<std::vector<CustomBenchSheet>>& sheets,
                 const NimbraReference& reference);
  void ReadReferenceAnswers(ReadState& state);
  bool ReadVariableKeys(ReadState& state);
  void FetchSelectedMeasurements(ReadState& state);
  void ReadRecordLists(ReadState& state);
  void LoadResultRecords(ReadState& state);

  void Progress(std::string step, int done = 0, int total = 0) const;
  // Throws when a stop of the read was requested.
  void EndIfStopRequested() const;

  std::string last_read_failure_;
  std::function<void(const ReadProgress&)> progress_;
  const StopRequest* stop_ = nullptr;
  std::optional<CommonVarGatherer> var_gatherer_;
  std::optional<std::vector<std::pair<std::string, std::string>>> variable_keys_;
  std::vector<LogbookDeclaration> logbook_declarations_;  // of the facility last prepared
  CacheFolder cache_folder_;
};

}  // namespace k27305
