#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source/c_win_http_request.h"
#include "source/cff_error.h"
#include "source/http_session.h"

namespace k27305 {

// The fixed boundary of the upload's multipart body.
inline constexpr std::string_view kUploadBoundary = "9ecf96a4-c8bb-7727-08d0-dbe4ac37f754";

// Hands one CSV file to the spreadsheet import of a plant: a multipart POST to
// Url + "/operations/spreadsheet/v1/" + PlantID + "/importfile", always on port 443. Succeeds exactly when
// the platform answers 201.
class CRequestUploadFileCSV {
 public:
  // The session must outlive the request.
  explicit CRequestUploadFileCSV(HttpSession& session) : session_(session) {}
  CRequestUploadFileCSV(const CRequestUploadFileCSV&) = delete;
  CRequestUploadFileCSV& operator=(const CRequestUploadFileCSV&) = delete;

  std::string Url;  // the service base, e.g. "https://api-nimbra.test"
  std::string PlantID;
  std::string filepath;
  std::string AccessToken;
  // The answer's body; unchanged when the file could not be read or no answer came.
  std::string response;
  // The answer's status code as text ("201").
  std::string StatusText;
  // Data rows of the file sent: its CR LF pairs minus the header line.
  long RowCount = 0;
  bool IsSuccessful = false;
  std::vector<CFFError> FFErrors;

  bool pvPostFileHTTP(const std::string& sFilename);

  // Why the last call sent nothing or got no answer; empty otherwise.
  const std::string& LastError() const { return last_error_; }

 private:
  HttpSession& session_;
  std::string last_error_;
};

// The agent name the upload identifies itself with.
inline constexpr std::string_view kUploadUserAgent = "Uploader";

// A file name as the quoted filename parameter of a part header carries it: '"', CR and LF as "%22",
// "%0D" and "%0A" (as browsers send them), so that a name can neither end the quotes nor the header line.
std::string MultipartFileName(std::string_view file_name);

// The multipart body of one file, byte for byte as the platform expects it.
std::string UploadBody(std::string_view file_name, std::string_view content);

// The address the file goes to: scheme "https", the host without any port, the path.
std::string UploadAddress(std::string_view base, std::string_view plant_id);

// The file's name: the text after its last "/" or "\".
std::string UploadFileName(std::string_view path);

// The CR LF pairs of the content minus one (the header line).
long UploadRowCount(std::string_view content);

}  // namespace k27305
