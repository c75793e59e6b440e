#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source/c_win_http_request.h"
#include "source/c_win_http_response.h"
#include "source/cff_error.h"
#include "source/http_session.h"

namespace k27305 {

// One sign-in with the OAuth 2.0 password grant. Set the properties, call getAccessToken, then read
// IsSuccessful, AccessToken, response and FFErrors.
class CRequestGetAccessToken {
 public:
  // The session must outlive the request.
  explicit CRequestGetAccessToken(HttpSession& session) : session_(session) {}
  CRequestGetAccessToken(const CRequestGetAccessToken&) = delete;
  CRequestGetAccessToken& operator=(const CRequestGetAccessToken&) = delete;

  std::string Url;  // the full token endpoint address
  std::string username;
  std::string password;
  std::string ClientId;
  std::string ClientSecret;
  std::string GrantType = "password";
  std::string Scope;

  // Empty until a call answered 200.
  std::string AccessToken;
  // The answer of the last call; none when it got no answer.
  std::optional<CWinHttpResponse> response;
  bool IsSuccessful = false;
  // The error items of a refused sign-in; empty after success and after a call without answer.
  std::vector<CFFError> FFErrors;
  // Where a redirect answer (3xx) pointed. A sign-in is never sent on: the password and the client secret
  // would go to an address nobody configured. Such an answer is a refused sign-in with one error item
  // "redirect" naming the address.
  std::optional<std::string> RedirectedTo;

  void getAccessToken();

  // Why the last call got no answer; none after an answer.
  const std::optional<CWinHttpRequest::Failure>& LastError() const { return last_error_; }

 private:
  std::string Body() const;

  HttpSession& session_;
  std::optional<CWinHttpRequest::Failure> last_error_;
};

// The token in a token endpoint's answer, read as plain text: the value of the first member, with double
// quotes and blanks removed. Empty when the answer has no ":" in its first member.
std::string AccessTokenFromAnswer(std::string_view answer);

}  // namespace k27305
