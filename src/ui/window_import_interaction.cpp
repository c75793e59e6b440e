/*
 * Answers an import's questions with the window's dialogs. Each method is called on the import's
 * worker thread and first checks the stop request and whether the window still exists. Any
 * database reads happen on the worker, and then the modal dialog runs on the window thread through
 * RunOnWindowThread and its outcome is converted. A stop or a missing window yields an empty
 * optional or a default VariablePick without showing anything.
 */
#include "ui/window_import_interaction.h"

#include <exception>

#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/odbc_connection.h"
#include "target/root_connect.h"
#include "target/time_zone_name.h"
#include "target/variable_details.h"
#include "ui/common_pick_variable.h"
#include "ui/common_pick_variable_csv.h"
#include "ui/common_ui_date_picker_utc.h"
#include "ui/common_ui_super_user_login.h"
#include "ui/window_thread.h"

namespace k27305 {
namespace {

// The name of the collector's zone in the Tessary time-zone table; empty when it cannot be read.
std::string CollectorZoneName(std::int32_t time_zone_id) {
  // Opens a separate root connection for this single lookup. A failed connection or a missing
  // entry gives an empty name, and an exception is logged and swallowed instead of reaching the
  // import.
  try {
    OdbcConnection root;
    if (!ConnectToRoot(root).Connected()) return {};
    const std::optional<std::string> name = ReadTimeZoneName(root, time_zone_id);
    root.Close();
    return name.value_or("");
  } catch (const std::exception& error) {
    LogActivity(std::string("Unable to read the collector's time zone: ") + error.what(), 1);
    return {};
  }
}

template <typename Picker>
VariablePick PickWith(Picker& picker) {
  picker.exec();
  if (picker.Cancelled()) return {};
  if (!picker.ResultVarGatherer()) return {VariablePick::Kind::kNothing, {}};
  return {VariablePick::Kind::kPicked, picker.ResultVariables()};
}

}  // namespace

WindowImportInteraction::WindowImportInteraction(QWidget* window, const StopRequest& stop, const Clock& clock)
    : window_(window), stop_(stop), clock_(clock) {}

std::optional<SuperUserCredentials> WindowImportInteraction::AskSuperUserCredentials(int attempt) {
  // A deleted window turns window_ null, so the question is answered as cancelled without a
  // dialog.
  if (stop_.Requested() || !window_) return std::nullopt;
  return RunOnWindowThread(window_, [&]() -> std::optional<SuperUserCredentials> {
    CommonUISuperUserLogin login(window_, attempt);
    login.exec();
    return login.TakeCredentials();
  });
}

VariablePick WindowImportInteraction::PickVariables(const CommonVarGatherer& gatherer) {
  if (stop_.Requested() || !window_) return {};
  // The details are read on the worker so the database work does not hold up the window. If the
  // read fails, the user is told and the picker opens with empty details.
  std::optional<VariableDetailsByFacility> details = ReadVariableDetails(gatherer);
  if (!details) {
    AppMsgBox().QenMsgBox("Unable to init Corvane Tessary Connection Manager", kMbOk | kMbIconExclamation);
    details.emplace();
  }
  // Checked again because a stop may have been requested during the read.
  if (stop_.Requested()) return {};
  return RunOnWindowThread(window_, [&] {
    CommonPickVariable picker(window_);
    picker.PreLoadVariables(gatherer, *details);
    return PickWith(picker);
  });
}

VariablePick WindowImportInteraction::PickCsvVariables(const CommonVarGathererCSV& gatherer) {
  if (stop_.Requested() || !window_) return {};
  return RunOnWindowThread(window_, [&] {
    CommonPickVariableCSV picker(window_);
    picker.PreLoadVariables(gatherer);
    return PickWith(picker);
  });
}

std::optional<ImportDateRange> WindowImportInteraction::PickDateRange(const DateRangeQuestion& question) {
  if (stop_.Requested() || !window_) return std::nullopt;
  // The zone name is read only for UTC questions, on the worker, before the dialog is built.
  const std::string zone_name =
      question.utc ? CollectorZoneName(question.collector_time_zone_id) : std::string();
  return RunOnWindowThread(window_, [&]() -> std::optional<ImportDateRange> {
    std::unique_ptr<CommonUIDatePicker> picker;
    if (question.utc) {
      // The UTC picker is moved into a CommonUIDatePicker pointer, so both kinds share the same
      // exec, Cancelled and date calls.
      auto utc = std::make_unique<CommonUIDatePickerUTC>(window_, clock_);
      utc->Init(question.collector_time_zone_id, question.collector_time_zone_offset,
                question.interface_time_zone_offset, zone_name);
      picker = std::move(utc);
    } else {
      picker = std::make_unique<CommonUIDatePicker>(window_, clock_);
    }
    picker->exec();
    if (picker->Cancelled()) return std::nullopt;
    return ImportDateRange{picker->StartDate(), picker->EndDate()};
  });
}

}  // namespace k27305
