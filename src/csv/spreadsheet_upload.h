#pragma once

#include <string>
#include <string_view>

#include "csv/upload_settings.h"
#include "source/http_session.h"

namespace k27305 {

// What the last upload of this process got back.
struct UploadResults {
  std::string response;     // the answer's body
  std::string status_text;  // the status code as text
  long rows = 0;            // data rows of the uploaded file
};
UploadResults& LastUploadResults();

// Uploads `filePath` to the plant and reports it: "File Uploaded", "Rows in file" and the summary of the
// answer to the activity list and the "File successfully uploaded" box; on failure the "File upload failed!"
// box. "Error" on failure, else the empty text.
std::string UploadFile(const std::string& token, const std::string& plantId, const std::string& filePath,
                       const UploadSettings& settings, HttpSession& session);
std::string UploadFile(const std::string& token, const std::string& plantId, const std::string& filePath);

// Signs in and uploads the CSV file written last to the configured plant; false when the upload failed.
bool UploadOutputFile();

// The "ImportedRecords" and "MatchedTags" entries of the platform's answer, each as "key=value" CR LF; empty
// when the answer holds neither.
std::string UploadResponseSummary(std::string_view response);

}  // namespace k27305
