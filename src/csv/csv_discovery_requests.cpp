/*
 * Sends the bearer-authenticated JSON GETs of the plant discovery. Each request class only adds
 * its path and the operation name used in the error box, and Send fills response and IsSuccessful
 * for the caller to read.
 */
#include "csv/csv_discovery_requests.h"

#include "log/qen_msg_box_handler.h"
#include "source/nimbra_service_url.h"

namespace k27305 {

bool CsvDiscoveryRequest::Send(const std::string& path, const std::string& operation) {
  // Cleared first so that any failed return leaves an empty response and IsSuccessful false.
  response.clear();
  IsSuccessful = false;
  CWinHttpRequest request(session_);
  request.Url = Url + path;
  request.Verb = "GET";
  request.SetRequestHeader("Authorization", "Bearer " + AccessToken);
  request.SetRequestHeader("Accept", "application/json");
  const std::optional<CWinHttpResponse> answer = request.GetResponse();
  if (!answer) return false;  // the transport has told the user already
  if (answer->Status != 200) {
    AppMsgBox().QenMsgBox(operation + " response returned error " + std::to_string(answer->Status), kMbOk,
                          "Error in " + operation);
    return false;
  }
  response = answer->ResponseText;
  IsSuccessful = true;
  return true;
}

bool CRequestUsersCSV::GetUsersCSV() { return Send("/enterprise/core/v1/user?expand=tenant", "GetUsers"); }

bool CRequestLocTypesCSV::GetLocationTypes() {
  return Send("/enterprise/twin/v1/DigitalTwinType", "GetOpTypeIDs");
}

// TenantID and TypeID must be set before the call; each goes through UrlPathSegment before it is
// put into the path.
bool CRequestGetDescByRefByTypeCSV::GetOperations() {
  return Send("/enterprise/twin/v1/digitaltwin/ref/" + UrlPathSegment(TenantID) + "/type/" +
                  UrlPathSegment(TypeID) + "/Descendants",
              "GetOpList");
}

}  // namespace k27305
