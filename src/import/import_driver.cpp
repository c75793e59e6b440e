/*
 * Drives imports whose variables come from the database catalogue. PrepareImport opens the root
 * connection, checks super-user credentials and the collector version unless running as a service,
 * then reads the collector, its linked variables, last-run settings and lock dates into a
 * CommonVarGatherer. ImportSelected also narrows that gatherer to the user's pick. ChooseDateRange
 * writes the import window into the gatherer's last-run object, and RunPrepared starts either the
 * database run or the CSV-output run. A step that stops records its reason in stop_, and the entry
 * points return that.
 */
#include "import/import_driver.h"

#include <charconv>
#include <exception>
#include <set>
#include <utility>

#include "config/app_config.h"
#include "import/common_import_csv.h"
#include "import/common_last_run.h"
#include "import/common_rivn_navigator.h"
#include "import/super_user_check.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "start/program_identity.h"
#include "target/common_var_gatherer.h"
#include "target/root_connect.h"
#include "util/number_text.h"
#include "util/process_flags.h"
#include "util/time_utils.h"

#if __has_include("import/common_import.h")
#include "import/common_import.h"
#include "util/text.h"
// Defined only when the common import header is available; this decides whether RunImport can run
// an import or only reports that it cannot.
#define K27305_HAS_COMMON_IMPORT 1
#endif

namespace k27305 {
namespace {

constexpr std::string_view kInterfaceIdKey = "CORVANETESSARY\\G2_SERVER_INTERFACE_ID";
constexpr std::string_view kIndirectTypeKey = "CORVANETESSARY\\G2_INDIRECT_TYPE";
constexpr std::string_view kPasswordProtectImportKey = "OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT";
constexpr std::string_view kHideUiKey = "OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI";
constexpr std::string_view kFixStartKey = "OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE";
constexpr std::string_view kFixEndKey = "OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE";

constexpr std::string_view kInitFailedMessage = "Unable to init Corvane Tessary Connection Manager";
constexpr std::string_view kConnectFailedTitle = "Failed to connect to Corvane Tessary";
constexpr std::string_view kCancelledMessage = "Import cancelled by user.";
constexpr std::string_view kNothingToImportMessage = "Nothing to import into at this time.";
constexpr std::string_view kUnableToImportMessage = "Unable to import at this time";
constexpr std::string_view kDateFormat = "mm/dd/yyyy HH:nn:ss";

// The window asks again after a rejected sign-in; a bound keeps a front end that never gives up from
// looping.
constexpr int kMaxSuperUserAttempts = 3;

void Warn(std::string_view prompt, std::optional<std::string> title = std::nullopt) {
  AppMsgBox().QenMsgBox(prompt, kMbOk | kMbIconExclamation, std::move(title));
}

// Builds 'major.minor.revision' from the program identity constants; CheckVersion compares a
// collector's stored version against this text.
std::string ProgramVersion() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

// A switch read as a boolean: "TRUE" (any case) or a number other than 0.
bool ConfiguredBoolean(std::string_view key) {
  const std::string text = TrimmedUpper(AppConfig().item(key));
  if (text == "TRUE") return true;
  double number = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole upper-cased text must parse as a non-zero number: '1', '-2' and '0.5' count as true,
  // while '0', '', 'YES' and '1x' count as false.
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && number != 0;
}

std::optional<DateTime> ConfiguredDate(std::string_view key) {
  const std::string text = AppConfig().item(key);
  const std::optional<DateTime> date = ParseDateText(text);
  // An unreadable date is logged here, so callers only have to turn none into a stop reason.
  if (!date) LogActivity("The setting " + std::string(key) + " does not hold a date: '" + text + "'", 0);
  return date;
}

// Opens the root connection as every driver step does; on failure the box has been shown and the reason
// is returned.
std::optional<std::string> OpenRoot(OdbcConnection& root) {
  // The two failures are shown differently. A settings failure shows a fixed message. A connection
  // failure shows the driver's error text under its own title. Each returns a reason that callers
  // place in stop_.
  const RootConnectResult connected = ConnectToRoot(root);
  if (connected.failure == RootConnectResult::Failure::kSettings) {
    Warn(kInitFailedMessage);
    return std::string(kInitFailedMessage);
  }
  if (connected.failure == RootConnectResult::Failure::kConnect) {
    Warn("Error :\r\n" + connected.error_text, std::string(kConnectFailedTitle));
    return "cannot connect to Corvane Tessary: " + connected.error_text;
  }
  return std::nullopt;
}

}  // namespace

// Returns 0 when the configured id is blank, carries trailing text or does not fit in 32 bits.
std::int32_t ConfiguredInterfaceId() {
  const std::string text = Trimmed(AppConfig().item(kInterfaceIdKey));
  std::int32_t id = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), id);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return 0;
  return id;
}

std::string DefaultDateTimeText(DateTime value) {
  // A value at exactly midnight prints as the date alone; any other time adds hours, minutes,
  // seconds and AM/PM.
  if (value.SecondsOfDay() == 0) return value.Format("M/d/yyyy");
  return value.Format("M/d/yyyy h:nn:ss AM/PM");
}

bool CheckVersion(std::string_view collector_version) {
  const std::string collector = Trimmed(collector_version);
  const std::string own = ProgramVersion();
  // An empty stored version counts as a match, so only a differing non-blank version warns;
  // trimming keeps padded database text from causing a warning.
  if (collector.empty() || collector == own) return true;
  const std::string line = "The collector that you selected links to a different version (" + collector +
                           ")  of the interface than the inteface that is current running (" + own + ")";
  LogActivity("Warning : " + line, 0);
  AppMsgBox().QenMsgBox("Warning :\r\n" + line +
                            "\r\nYou need to update your g2_server_lu file or link the collector to the correct "
                            "version in Corvane Tessary client.",
                        16432, std::string("Version Validation Failed"), AppFlags().ProgramFolder + "/help/",
                        12230);
  // ValidateCollectorVersion ignores this result, so a mismatch warns but does not stop the
  // import.
  return false;
}

ImportDriver::ImportDriver(ImportInteraction& interaction, const Clock& clock, const StopRequest& stop)
    : interaction_(interaction), clock_(clock), stop_request_(stop) {}

// Always returns false, so a bool step can record its reason and fail in one statement.
bool ImportDriver::Stop(ImportOutcome outcome, std::string reason) {
  stop_ = ImportResult{outcome, std::move(reason), std::nullopt};
  return false;
}

ImportResult ImportDriver::ImportAll(bool TestMode) {
  std::unique_ptr<CommonVarGatherer> gatherer = PrepareImport();
  if (!gatherer) return stop_;
  // An empty catalogue is reported as nothing to import, not as a failure, and no date window is
  // asked for.
  if (gatherer->TotalVariable() < 1) {
    LogActivity(kNothingToImportMessage, 0);
    return {ImportOutcome::kNothingToImport, std::string(kNothingToImportMessage), std::nullopt};
  }
  if (!ChooseDateRange(*gatherer)) return stop_;
  return RunPrepared(*gatherer, TestMode);
}

ImportResult ImportDriver::ImportSelected(bool TestMode) {
  // Picking needs someone to answer the picker, so selection is refused before any connection is
  // opened when running as a service.
  if (AppFlags().IsNTService) {
    LogActivity("Operation is not supported in NTSERVICE mode.", 0);
    return {ImportOutcome::kNotSupported, "Operation is not supported in NTSERVICE mode.", std::nullopt};
  }
  std::unique_ptr<CommonVarGatherer> all = PrepareImport();
  if (!all) return stop_;
  // One result serves both empty cases: an empty catalogue and an empty pick.
  const ImportResult nothing{ImportOutcome::kNothingToImport, std::string(kNothingToImportMessage),
                             std::nullopt};
  if (all->TotalVariable() < 1) {
    LogActivity(kNothingToImportMessage, 0);
    return nothing;
  }
  std::unique_ptr<CommonVarGatherer> picked = PickedGatherer(*all);
  if (!picked) return stop_;
  if (picked->TotalVariable() < 1) {
    LogActivity(kNothingToImportMessage, 0);
    return nothing;
  }
  LogActivity("User selected " + std::to_string(picked->TotalVariable()) + " variable(s) in " +
                  std::to_string(picked->TotalFacility()) + " facility(s) that are linked to Collector " +
                  AppConfig().item(kInterfaceIdKey),
              0);
  for (picked->MoveFirst(); !picked->EOF_Facility(); picked->MoveNext_Facility()) {
    for (; !picked->EOF_Variable(); picked->MoveNext_Variable()) {
      LogActivity("User Selected Variable Detail : " + picked->Current_Facility() + "~" +
                      std::to_string(picked->Current_Variable()),
                  1);
    }
  }
  if (!ChooseDateRange(*picked)) return stop_;
  return RunPrepared(*picked, TestMode);
}

// A gatherer of the picked variables that keeps the facility names, additional-information columns,
// last-run object and collector of the full one.
std::unique_ptr<CommonVarGatherer> ImportDriver::PickedGatherer(const CommonVarGatherer& all) {
  const VariablePick pick = interaction_.PickVariables(all);
  if (pick.kind == VariablePick::Kind::kCancelled) {
    LogActivity(kCancelledMessage, 0);
    Stop(ImportOutcome::kCancelled, std::string(kCancelledMessage));
    return nullptr;
  }
  if (pick.kind == VariablePick::Kind::kNothing) {
    LogActivity("Nothing returned. Unable to import.", 0);
    Stop(ImportOutcome::kNothingToImport, "Nothing returned. Unable to import.");
    return nullptr;
  }
  // Only what the collector links may be written; a selection naming anything else is refused whole.
  for (const VariableRef& variable : pick.variables) {
    // The first unlinked reference ends the check; its facility is upper-cased only for the
    // message.
    if (!all.ListsVariable(variable.facility, variable.varid)) {
      const std::string message = "Variable " + UpperAscii(variable.facility) + "~" +
                                  std::to_string(variable.varid) + " is not linked to Collector " +
                                  AppConfig().item(kInterfaceIdKey) + "; nothing was imported.";
      LogActivity(message, 0);
      Stop(ImportOutcome::kRefused, message);
      return nullptr;
    }
  }
  // Copying and then clearing keeps the shared state of all while dropping its variable list;
  // ADHOCAddVariable then adds the picked variables in the order they were chosen.
  auto picked = std::make_unique<CommonVarGatherer>(all);
  picked->Clear();
  for (const VariableRef& variable : pick.variables) picked->ADHOCAddVariable(variable.facility, variable.varid);
  picked->CopyCollectorInfo(all);
  return picked;
}

std::unique_ptr<CommonVarGatherer> ImportDriver::PrepareImport() {
  // Clears any reason from an earlier call, so stop_ reflects only this preparation.
  stop_ = {};
  try {
    AppLog().LSM_Run();
    OdbcConnection root;
    if (std::optional<std::string> failure = OpenRoot(root)) {
      Stop(ImportOutcome::kRefused, *failure);
      return nullptr;
    }
    // Credentials and the collector version are checked only when a person can answer a window; a
    // service goes straight to reading the collector.
    if (!AppFlags().IsNTService) {
      if (std::optional<ImportResult> refused = CheckSuperUserCredentials(root)) {
        stop_ = std::move(*refused);
        return nullptr;
      }
      // The version check opens its own connection and only warns; its result never stops
      // preparation.
      ValidateCollectorVersion();
    }
    auto gatherer = std::make_unique<CommonVarGatherer>();
    if (std::optional<ImportResult> refused = ReadCollector(*gatherer, root)) {
      stop_ = std::move(*refused);
      return nullptr;
    }
    if (std::optional<ImportResult> refused = ReadCatalogue(*gatherer, root)) {
      stop_ = std::move(*refused);
      return nullptr;
    }
    return gatherer;
  } catch (const std::exception& error) {
    LogActivity(std::string("PrepareImport() failed in ImportDriver: ") + error.what(), 0);
    Stop(ImportOutcome::kRefused, std::string("preparing the import failed: ") + error.what());
    return nullptr;
  }
}

std::optional<ImportResult> ImportDriver::CheckSuperUserCredentials(OdbcConnection& root) {
  // Protection is on only when the setting is exactly 'YES'; any other value skips the sign-in.
  if (AppConfig().item(kPasswordProtectImportKey) != "YES") return std::nullopt;
  LogActivity("Waiting for user to provide Corvane Tessary Super User credentials ...", 0);
  std::string rejected_user;
  for (int attempt = 1; attempt <= kMaxSuperUserAttempts; ++attempt) {
    // The attempt number, from 1 to 3, is passed to the window; a null answer means the user gave
    // up and ends the loop.
    std::optional<SuperUserCredentials> credentials = interaction_.AskSuperUserCredentials(attempt);
    if (!credentials) break;
    const std::string user = TrimmedUpper(credentials->user);
    bool accepted = false;
    try {
      accepted = CheckSuperUser(root, user, credentials->password);
    } catch (const std::exception& error) {
      // Without an answer from the database nobody is let in.
      credentials->password.assign(credentials->password.size(), '\0');
      LogActivity(std::string("Unable to check the Corvane Tessary Super User credentials: ") + error.what(), 0);
      return ImportResult{ImportOutcome::kRefused,
                          std::string("unable to check the super-user credentials: ") + error.what(),
                          std::nullopt};
    }
    // The password is overwritten with zero bytes of the same length as soon as it has been
    // checked, on the accepted path and the rejected path alike.
    credentials->password.assign(credentials->password.size(), '\0');
    if (accepted) {
      LogActivity("Corvane Tessary user '" + user + "' credentials were provided.", 0);
      return std::nullopt;
    }
    LogActivity("Corvane Tessary user '" + user + "' was not accepted as a Super User.", 0);
    rejected_user = user;
  }
  LogActivity(kCancelledMessage, 0);
  // If any attempt was rejected, the result is a refusal naming the last rejected user, whether
  // the attempts ran out or the user gave up afterwards. Giving up before any rejection counts as
  // a cancel.
  if (!rejected_user.empty()) {
    return ImportResult{ImportOutcome::kRefused,
                        "Corvane Tessary user '" + rejected_user + "' was not accepted as a Super User",
                        std::nullopt};
  }
  return ImportResult{ImportOutcome::kCancelled, "no Corvane Tessary Super User credentials were provided",
                      std::nullopt};
}

std::optional<ImportResult> ImportDriver::ReadCollector(CommonVarGatherer& gatherer, OdbcConnection& root) {
  const std::int32_t interface_id = ConfiguredInterfaceId();
  // When the read fails, a non-zero CollectorID() gives the generic refusal about invalid
  // collector information. A zero id gives the message that the configured collector does not
  // exist.
  if (!gatherer.ReadAboutCollector(interface_id, root, clock_)) {
    if (gatherer.CollectorID() != 0) {
      const std::string message = "Cannot import without valid collector information.";
      LogActivity(message, 0);
      Warn(message);
      return ImportResult{ImportOutcome::kRefused, message, std::nullopt};
    }
    const std::string message = "Collector (id=" + AppConfig().item(kInterfaceIdKey) +
                                ") does not exist or has been deleted. Use 'Configuration \\ Collector "
                                "Configuration' to select a collector.";
    LogActivity(message, 0);
    LogActivity(kUnableToImportMessage, 0);
    Warn(message);
    return ImportResult{ImportOutcome::kRefused, message, std::nullopt};
  }
  // A disabled collector is refused with the user and time stamp of the change, formatted by
  // DefaultDateTimeText.
  if (!gatherer.CollectorEnabled()) {
    const std::string message = "Collector '" + gatherer.CollectorName() +
                                "' was marked as DISABLED by Corvane Tessary user '" +
                                gatherer.CollectorChangedAuditUSer() + "' on '" +
                                DefaultDateTimeText(gatherer.CollectorChangedTimeStamp()) + "'";
    LogActivity(message, 0);
    LogActivity(kUnableToImportMessage, 0);
    Warn(message);
    return ImportResult{ImportOutcome::kRefused, message, std::nullopt};
  }
  return std::nullopt;
}

std::optional<ImportResult> ImportDriver::ReadCatalogue(CommonVarGatherer& gatherer, OdbcConnection& root) {
  LogActivity("Scanning all facilities for variables that are linked to Collector '" + gatherer.CollectorName() +
                  "' ...",
              0);
  // A failed catalogue read is a refusal. A failed last-run read below only logs a warning, and
  // the object is still attached to the gatherer.
  if (!gatherer.ReadCorvaneTessary(ConfiguredInterfaceId(), root)) {
    const std::string message = "Failed to read Corvane Tessary for list of variables to import into.";
    Warn(message);
    return ImportResult{ImportOutcome::kRefused, message, std::nullopt};
  }
  // The last-run object uses the driver's clock and is shared with the gatherer, which is where
  // SetWindow later writes the window.
  auto last_run = std::make_shared<CommonLastRun>(clock_);
  if (!last_run->ReadCorvaneTessary(gatherer.CollectorID(), root)) {
    LogActivity("WARNING : Unable to read Last Run Settings from Corvane Tessary", 0);
  }
  gatherer.LastRun(last_run);
  // The root connection is closed after its last use here, so the connection PrepareImport opened
  // is closed before PrepareImport returns.
  root.Close();

  LogActivity("Found " + std::to_string(gatherer.TotalVariable()) + " variable(s) in " +
                  std::to_string(gatherer.TotalFacility()) + " facility(s) that are linked to Collector '" +
                  gatherer.CollectorName() + "'",
              0);
  // Joins the facility ids with '~', giving for example 'A~B~C', which is passed to the lock-date
  // read.
  std::string facilities;
  for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
    if (!facilities.empty()) facilities += "~";
    facilities += gatherer.Current_Facility();
    for (; !gatherer.EOF_Variable(); gatherer.MoveNext_Variable()) {
      LogActivity("Found Variable Detail : " + gatherer.Current_Facility() + "~" +
                      std::to_string(gatherer.Current_Variable()),
                  1);
    }
  }
  // Without lock dates the import still runs; each facility's own writes check the lock again.
  if (!last_run->ReadCorvaneTessaryFacilLockDates(facilities)) {
    Warn("Failed to read Lock Dates for Corvane Tessary facilites.");
  }
  return std::nullopt;
}

bool ImportDriver::ChooseDateRange(CommonVarGatherer& gatherer) {
  try {
    // The indirect-type switch sends everything to the UTC variant. Otherwise a service imports
    // from its default last run up to now. The user picks the dates unless HIDE_UI is exactly
    // 'TRUE', in which case the configured dates are used.
    if (ConfiguredBoolean(kIndirectTypeKey)) return ChooseDateRangeUtc(gatherer);
    if (AppFlags().IsNTService) {
      const std::optional<DateTime> start = ConfiguredDefaultLastRun();
      if (!start) {
        return Stop(ImportOutcome::kRefused,
                    "the setting OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN does not hold a date");
      }
      return SetWindow(gatherer, *start, clock_.Now());
    }
    if (AppConfig().item(kHideUiKey) != "TRUE") return AskForDates(gatherer, DateRangeQuestion{});
    return TakeFixedDates(gatherer);
  } catch (const std::exception& error) {
    // Exceptions from configuration or from the interaction become a refusal, so the entry points
    // return stop_ as with any other failed step.
    LogActivity(std::string("ChooseDateRange() failed in ImportDriver: ") + error.what(), 0);
    return Stop(ImportOutcome::kRefused, std::string("choosing the date range failed: ") + error.what());
  }
}

// The bound, in minutes, applied to the collector offset in ChooseDateRangeUtc: one day either
// way.
constexpr std::int64_t kMinutesOfADay = 24 * 60;

bool ImportDriver::ChooseDateRangeUtc(CommonVarGatherer& gatherer) {
  try {
    if (AppFlags().IsNTService) {
      const std::optional<DateTime> default_start = ConfiguredDefaultLastRun();
      if (!default_start) {
        return Stop(ImportOutcome::kRefused,
                    "the setting OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN does not hold a date");
      }
      // The collector's offset comes from the database; no time zone lies more than a day away.
      const DateTime start = default_start->AddMinutes(
          -WholePartInRange(gatherer.CollectorTimeZoneOffset(), -kMinutesOfADay, kMinutesOfADay));
      const DateTime utc_now = LocalToUtc(clock_.Now());
      // The end is the current UTC time cut down to the whole hour, then moved back by the
      // interface offset: at 14:37 UTC with an offset of 60, the end is 13:00.
      const DateTime whole_hour = utc_now.DateOnly().AddHours(utc_now.Hour());
      const DateTime end =
          whole_hour.AddMinutes(-static_cast<std::int64_t>(gatherer.InterfaceTimezoneOffset()));
      if (!SetWindow(gatherer, start, end)) return false;
      // The computed UTC window is written to the log at level 5, so an unattended run can be
      // traced.
      AppLog().WriteLog("NT Service UTC Dates from: " + DefaultDateTimeText(start) + " to " +
                            DefaultDateTimeText(end),
                        5);
      return true;
    }
    if (AppConfig().item(kHideUiKey) != "TRUE") {
      // The user's window is told it is choosing UTC dates and is given both offsets and the
      // collector's time zone id.
      DateRangeQuestion question;
      question.utc = true;
      question.collector_time_zone_id = gatherer.CollectorTimeZoneID();
      question.collector_time_zone_offset = gatherer.CollectorTimeZoneOffset();
      question.interface_time_zone_offset = gatherer.InterfaceTimezoneOffset();
      return AskForDates(gatherer, question);
    }
    return TakeFixedDates(gatherer);
  } catch (const std::exception& error) {
    LogActivity(std::string("ChooseDateRangeUtc() failed in ImportDriver: ") + error.what(), 0);
    return Stop(ImportOutcome::kRefused, std::string("choosing the date range failed: ") + error.what());
  }
}

bool ImportDriver::AskForDates(CommonVarGatherer& gatherer, const DateRangeQuestion& question) {
  LogActivity("Waiting for user to select import date range ...", 0);
  // A null range means the user cancelled. The window is set only from a returned range and is
  // logged only after SetWindow has accepted it.
  const std::optional<ImportDateRange> range = interaction_.PickDateRange(question);
  if (!range) {
    LogActivity(kCancelledMessage, 0);
    return Stop(ImportOutcome::kCancelled, std::string(kCancelledMessage));
  }
  if (!SetWindow(gatherer, range->start, range->end)) return false;
  LogActivity("Date Range selected : from " + range->start.Format(kDateFormat) + " to " +
                  range->end.Format(kDateFormat),
              0);
  return true;
}

bool ImportDriver::TakeFixedDates(CommonVarGatherer& gatherer) {
  const std::optional<DateTime> start = ConfiguredDate(kFixStartKey);
  const std::optional<DateTime> end = ConfiguredDate(kFixEndKey);
  // Both settings are read, and each unreadable one is logged by ConfiguredDate, before either is
  // checked, so one run reports every bad date.
  if (!start) return Stop(ImportOutcome::kRefused, "the setting " + std::string(kFixStartKey) + " does not hold a date");
  if (!end) return Stop(ImportOutcome::kRefused, "the setting " + std::string(kFixEndKey) + " does not hold a date");
  return SetWindow(gatherer, *start, *end);
}

// A window that ends before it starts would import nothing while looking like a good run.
bool ImportDriver::SetWindow(CommonVarGatherer& gatherer, DateTime start, DateTime end) {
  // Equal start and end pass; only an end strictly earlier than the start is refused.
  if (end < start) {
    const std::string message = "The import date range is empty: it starts at " + start.Format(kDateFormat) +
                                " and ends at " + end.Format(kDateFormat) + ".";
    LogActivity(message, 0);
    return Stop(ImportOutcome::kRefused, message);
  }
  CommonLastRun* last_run = gatherer.LastRun();
  // When no last-run object is attached yet, one is created with the driver's clock and attached,
  // so the window is kept.
  if (last_run == nullptr) {
    auto created = std::make_shared<CommonLastRun>(clock_);
    last_run = created.get();
    gatherer.LastRun(std::move(created));
  }
  last_run->DefaultStart(start);
  last_run->DefaultEnd(end);
  return true;
}

ImportResult ImportDriver::RunPrepared(CommonVarGatherer& gatherer, bool TestMode) {
  // The CSV-output flag alone decides between the database run and the CSV run.
  return AppFlags().CsvOutputMode ? RunImportCSV(gatherer, TestMode) : RunImport(gatherer, TestMode);
}

ImportResult ImportDriver::RunImport(CommonVarGatherer& gatherer, bool TestMode) {
#ifdef K27305_HAS_COMMON_IMPORT
  try {
    LogActivity("Import started.", 0);
    CommonImport import(clock_, stop_request_);
    AppNavigator().LoadMap(AppConfig());
    const bool imported = import.StartImport(gatherer, TestMode);
    // Statistics are kept for success and failure alike; only an exception returns a result
    // without them.
    ImportResult result;
    result.statistics = import.Statistics();
    if (imported) {
      LogActivity("Import was successful.", 0);
      result.outcome = ImportOutcome::kImported;
    } else {
      LogActivity("Import terminated with error(s).", 0);
      result.outcome = ImportOutcome::kImportFailed;
      result.reason = "Import terminated with error(s).";
    }
    return result;
  } catch (const std::exception& error) {
    LogActivity(std::string("RunImport() failed in ImportDriver: ") + error.what(), 0);
    LogActivity("Import terminated with error(s).", 0);
    return {ImportOutcome::kImportFailed, "Import terminated with error(s).", std::nullopt};
  }
#else
  (void)gatherer;
  (void)TestMode;
  // Without the common import, the run reports kNotAvailable and writes nothing.
  const std::string message = "The import run is not part of this build; nothing was imported.";
  LogActivity(message, 0);
  return {ImportOutcome::kNotAvailable, message, std::nullopt};
#endif
}

ImportResult ImportDriver::RunImportCSV(CommonVarGatherer& gatherer, bool TestMode) {
  // Forwards to the free RunImportCSV with this driver's clock and stop request.
  return k27305::RunImportCSV(gatherer, TestMode, clock_, stop_request_);
}

void ImportDriver::ValidateCollectorVersion() {
  try {
    OdbcConnection root;
    // When the connection cannot be opened, OpenRoot has already shown its box and the check is
    // skipped.
    if (OpenRoot(root)) return;
    const std::int32_t interface_id = ConfiguredInterfaceId();
    // Collector 0 has no stored version to compare; otherwise only the first lu_version row, if
    // any, is checked.
    if (interface_id != 0) {
      OdbcStatement query(root, "select lu_version from g2_server where interface_id=?", false);
      query.AddParameter(DbType::kInteger);
      query.SetValue(0, std::int64_t{interface_id});
      OdbcRecordset rows = query.ExecuteQuery();
      if (!rows.Eof()) CheckVersion(ColumnText(rows.Value(std::size_t{0}), "lu_version"));
    }
    root.Close();
  } catch (const std::exception& error) {
    // Failures are only logged and never reach the caller, so preparation carries on.
    AppLog().WriteLog(std::string("ValidateCollectorVersion() failed in ImportDriver: ") + error.what(), 2);
  }
}

}  // namespace k27305
