/*
 * Builds and sends the HTTP request that uploads one CSV file to a plant's spreadsheet import.
 * pvPostFileHTTP reads the whole file and counts its rows with UploadRowCount. It forms the
 * address with UploadAddress and the multipart body with UploadBody and UploadFileName. It then
 * posts through a CWinHttpRequest on the shared session and records the answer in the object's
 * public fields.
 */
#include "csv/c_request_upload_file_csv.h"

#include <fstream>
#include <sstream>

#include "source/nimbra_service_url.h"

namespace k27305 {

std::string MultipartFileName(std::string_view file_name) {
  std::string out;
  for (const char c : file_name) {
    switch (c) {
      case '"':
        out += "%22";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Layout: the boundary line, the part header with the escaped name, the content type, a blank
// line, the file bytes unchanged, then the closing boundary with its trailing "--".
std::string UploadBody(std::string_view file_name, std::string_view content) {
  const std::string boundary(kUploadBoundary);
  std::string body = "--" + boundary + "\r\n";
  body +=
      "Content-Disposition: form-data; name=\"file\"; filename=\"" + MultipartFileName(file_name) + "\"\r\n";
  body += "Content-Type: text/csv\r\n";
  body += "\r\n";
  body += content;
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

std::string UploadAddress(std::string_view base, std::string_view plant_id) {
  std::string full =
      std::string(base) + "/operations/spreadsheet/v1/" + UrlPathSegment(plant_id) + "/importfile";
  if (const auto scheme = full.find("://"); scheme != std::string::npos) full.erase(0, scheme + 3);
  const auto slash = full.find('/');
  std::string host = full.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : full.substr(slash);
  if (const auto colon = host.find(':'); colon != std::string::npos) host.erase(colon);
  return "https://" + host + path;
}

std::string UploadFileName(std::string_view path) {
  const auto last = path.find_last_of("/\\");
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// Example: "h\r\n1\r\n2\r\n" holds three CR LF pairs, so the count is two rows.
long UploadRowCount(std::string_view content) {
  long pairs = 0;
  for (auto at = content.find("\r\n"); at != std::string_view::npos; at = content.find("\r\n", at + 2))
    ++pairs;
  return pairs - 1;
}

bool CRequestUploadFileCSV::pvPostFileHTTP(const std::string& sFilename) {
  // Results are reset first, so a failed call never keeps the success flag, errors or message of
  // an earlier call.
  IsSuccessful = false;
  FFErrors.clear();
  last_error_.clear();
  std::ifstream file(sFilename, std::ios::binary);
  std::ostringstream content;
  if (file) content << file.rdbuf();
  if (!file.is_open() || file.bad()) {
    last_error_ = "the file '" + sFilename + "' cannot be read";
    return false;
  }
  const std::string bytes = content.str();
  RowCount = UploadRowCount(bytes);

  CWinHttpRequest request(session_);
  request.Url = UploadAddress(Url, PlantID);
  request.Verb = "POST";
  request.body = UploadBody(UploadFileName(sFilename), bytes);
  request.SetRequestHeader("Content-Type", "multipart/form-data; boundary=" + std::string(kUploadBoundary));
  request.SetRequestHeader("Authorization", "Bearer " + AccessToken);
  request.SetRequestHeader("Accept", "*/*");
  request.SetRequestHeader("Accept-Encoding", "gzip, deflate, br");
  request.SetRequestHeader("Connection", "keep-alive");
  // The agent name the platform's upload expects of this program.
  request.SetRequestHeader("User-Agent", std::string(kUploadUserAgent));
  const std::optional<CWinHttpResponse> answer = request.GetResponse();
  if (!answer) {
    last_error_ = request.LastError() ? request.LastError()->description : "no answer";
    return false;
  }
  response = answer->ResponseText;
  StatusText = std::to_string(answer->Status);
  // Only status 201 counts as success; any other answer still leaves its body and status in the
  // fields.
  IsSuccessful = StatusText.substr(0, 3) == "201";
  return IsSuccessful;
}

}  // namespace k27305
