/*
 * Sends a CSV file to a plant and reports the outcome. UploadFile posts the file with a given
 * token and records the raw answer in LastUploadResults. On success it logs the file name, its row
 * count and a summary of the answer taken by UploadResponseSummary. UploadOutputFile signs in
 * first and uploads the file named by LastCsvOutputFile to the configured plant. Failure is
 * signalled by the text "Error", which UploadOutputFile turns into false.
 */
#include "csv/spreadsheet_upload.h"

#include "csv/c_request_upload_file_csv.h"
#include "csv/csv_output_file.h"
#include "csv/sign_in_for_upload.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "source/json_reader.h"

namespace k27305 {
namespace {

constexpr std::string_view kError = "Error";

// nullptr for a non-object, so a chain of lookups through unexpected values ends in nullptr
// instead of reaching Find.
const JsonValue* Member(const JsonValue& value, std::string_view name) {
  return value.IsObject() ? value.Find(name) : nullptr;
}

std::string ScalarText(const JsonValue* value) {
  return value == nullptr || value->IsArray() || value->IsObject() ? std::string() : value->ToText();
}

}  // namespace

UploadResults& LastUploadResults() {
  static UploadResults results;
  return results;
}

// An item {"keyValues":{"Key":"ImportedRecords","Value":12}} adds "ImportedRecords=12\r\n". Items
// without keyValues and entries with other keys are skipped, and unparsable text gives the empty
// text.
std::string UploadResponseSummary(std::string_view response) {
  JsonReader reader;
  const std::optional<JsonValue> answer = reader.parse(response);
  if (!answer) return {};
  const JsonValue* items = Member(*answer, "items");
  if (items == nullptr || !items->IsArray()) return {};
  std::string summary;
  for (const JsonValue& item : items->AsArray()) {
    const JsonValue* pair = Member(item, "keyValues");
    if (pair == nullptr) continue;
    const std::string key = ScalarText(Member(*pair, "Key"));
    if (key == "ImportedRecords" || key == "MatchedTags") {
      summary += key + "=" + ScalarText(Member(*pair, "Value")) + "\r\n";
    }
  }
  return summary;
}

std::string UploadFile(const std::string& token, const std::string& plantId, const std::string& filePath,
                       const UploadSettings& settings, HttpSession& session) {
  CRequestUploadFileCSV upload(session);
  bool uploaded = false;
  try {
    upload.Url = UploadServiceBase(settings);
    upload.PlantID = plantId;
    upload.filepath = filePath;
    upload.AccessToken = token;
    uploaded = upload.pvPostFileHTTP(filePath);
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("UploadFile() failed: ") + error.what(), 0);
  }
  // Set whether or not the upload worked, from whatever the request object holds at this point.
  LastUploadResults() = {upload.response, upload.StatusText, upload.RowCount};
  if (!uploaded) {
    if (!upload.LastError().empty())
      AppLog().WriteLog("File upload of '" + filePath + "': " + upload.LastError(), 0);
    AppMsgBox().QenMsgBox("File upload failed!  Response = '" + upload.response + "'");
    return std::string(kError);
  }
  const std::string summary = UploadResponseSummary(upload.response);
  LogActivity("File Uploaded " + filePath, 0);
  LogActivity("Rows in file " + std::to_string(upload.RowCount), 0);
  LogActivity(summary, 0);
  AppMsgBox().QenMsgBox("File successfully uploaded\r\n" + filePath + "\r\n\r\n" + summary);
  return {};
}

std::string UploadFile(const std::string& token, const std::string& plantId, const std::string& filePath) {
  const UploadSettings settings = UploadSettings::FromFlags();
  try {
    HttpSession session(UploadTransport(settings));
    return UploadFile(token, plantId, filePath, settings, session);
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("UploadFile() failed: ") + error.what(), 0);
    // The response is unknown here, so the box shows it empty.
    AppMsgBox().QenMsgBox("File upload failed!  Response = ''");
    return std::string(kError);
  }
}

bool UploadOutputFile() {
  AppLog().WriteLog("Start of file upload", 9);
  const UploadSettings settings = UploadSettings::FromFlags();
  try {
    HttpSession session(UploadTransport(settings));
    const std::string token = SignInForUpload(settings, session, false);
    // Any result other than "Error" counts as success.
    return UploadFile(token, settings.plant_id, LastCsvOutputFile(), settings, session) != kError;
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("UploadOutputFile() failed: ") + error.what(), 0);
    return false;
  }
}

}  // namespace k27305
