#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "source/c_win_http_request.h"
#include "source/c_win_http_response.h"
#include "source/cff_error.h"
#include "source/http_session.h"

namespace k27305 {

// A cloud request that got no answer at all (connection, TLS, name resolution, a cut-off answer). The text
// names the request and the address and never holds a credential.
class CloudRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What every data request of the platform shares: one authenticated GET of a path below the service
// address, whose answer is kept whole in `response`. The derived classes only know their path and query.
class CloudDataRequest {
 public:
  CloudDataRequest(const CloudDataRequest&) = delete;
  CloudDataRequest& operator=(const CloudDataRequest&) = delete;

  // The service base address, without a trailing "/".
  std::string Url;
  std::string AccessToken;
  // The answer of the last call; none before the first call and after a call that got no answer.
  std::optional<CWinHttpResponse> response;
  // True only when the last answer's status was 200.
  bool IsSuccessful = false;
  // Reset by every call; these requests leave it empty.
  std::vector<CFFError> FFErrors;

  // Why the last call got no answer; none after an answer.
  const std::optional<CWinHttpRequest::Failure>& LastError() const { return last_error_; }
  // The address the last call asked for, as sent.
  const std::string& RequestedUrl() const { return requested_url_; }

 protected:
  // The session must outlive the request.
  explicit CloudDataRequest(HttpSession& session) : session_(session) {}
  ~CloudDataRequest() = default;

  // A line "<prefix><full address>" written to the log at `level` before the request is sent.
  struct UrlLogLine {
    std::string_view prefix;
    int level;
  };

  // Sends GET Url + path_and_query with the bearer token and keeps the answer. The derived classes put each
  // input value into the query percent-encoded (UrlQueryValue); the blanks of a filter expression are sent
  // as "%20", as browsers do.
  void Send(const std::string& path_and_query, std::optional<UrlLogLine> log_line = std::nullopt);

 private:
  HttpSession& session_;
  std::optional<CWinHttpRequest::Failure> last_error_;
  std::string requested_url_;
};

// The address as it goes on the wire: every blank becomes "%20", nothing else changes.
std::string UrlWithEncodedBlanks(std::string_view url);

}  // namespace k27305
