#pragma once

#include <optional>
#include <string>
#include <vector>

#include "source/c_request_header.h"
#include "source/c_win_http_response.h"
#include "source/http_session.h"

namespace k27305 {

// One HTTP request, used once, sent synchronously over its owner's session.
class CWinHttpRequest {
 public:
  // The session must outlive the request.
  explicit CWinHttpRequest(HttpSession& session) : session_(session) {}

  std::string Url;  // absolute, including the query
  std::string Verb = "GET";
  std::string body;
  // False for requests that carry credentials (sign-in, token): their redirect comes back as the answer
  // instead of being sent on to another address.
  bool FollowRedirects = true;

  // Appends a header; a key given twice is sent twice, in the order of the calls.
  void SetRequestHeader(std::string headerKey, std::string headerValue);
  const std::vector<CRequestHeader>& RequestHeaders() const { return headers_; }

  // Sends the request and returns the answer whatever its status. When no answer came (connection, name
  // resolution, TLS, time-out) the user is told through the message handler and there is no response;
  // LastError() then says why. A transfer ended by the session's abort check throws its HttpTransportError
  // (kTransferAborted) instead, without telling the user.
  std::optional<CWinHttpResponse> GetResponse();

  struct Failure {
    int number = 0;
    std::string description;
  };
  const std::optional<Failure>& LastError() const { return last_error_; }

 private:
  void TraceRequest() const;

  HttpSession& session_;
  std::vector<CRequestHeader> headers_;
  std::optional<Failure> last_error_;
};

// "Error <n> occured!" CR LF description: the text of the transport failure box.
std::string TransportFailureText(int number, const std::string& description);

// A URL for the log: user and password before "@" replaced by "***".
std::string UrlForLog(const std::string& url);

// Whether a header's value must not appear in a log (credentials, tokens, cookies, keys).
bool IsSecretHeader(std::string_view key);

}  // namespace k27305
