/*
 * Posts the token request as a form body and reads the reply. A 200 answer yields the access
 * token, a 3xx answer is recorded as an error and not followed, and any other status is parsed
 * into errors. Every result member is reset first, so each call reports only its own outcome.
 */
#include "source/c_request_get_access_token.h"

#include "source/c_form_url_encoder.h"

namespace k27305 {

std::string AccessTokenFromAnswer(std::string_view answer) {
  // Reads only the first member with a text scan, not a JSON parse. For
  // {"access_token":"abc","expires_in":3599} it keeps "access_token":"abc", takes the part after
  // the first colon, drops quotes and blanks and returns abc. With no colon it returns empty.
  const std::string_view first_member = answer.substr(0, answer.find(','));
  const auto colon = first_member.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view value = first_member.substr(colon + 1);
  value = value.substr(0, value.find(':'));
  std::string token;
  for (const char c : value) {
    if (c != '"' && c != ' ') token += c;
  }
  return token;
}

std::string CRequestGetAccessToken::Body() const {
  std::string body = CFormUrlEncoder::EncodeAttribute("client_id", ClientId);
  body += '&';
  body += CFormUrlEncoder::EncodeAttribute("client_secret", ClientSecret);
  body += '&';
  body += CFormUrlEncoder::EncodeAttribute("username", username);
  body += '&';
  body += CFormUrlEncoder::EncodeAttribute("password", password);
  body += '&';
  body += CFormUrlEncoder::EncodeAttribute("grant_type", GrantType);
  body += '&';
  body += CFormUrlEncoder::EncodeAttribute("scope", Scope);
  return body;
}

void CRequestGetAccessToken::getAccessToken() {
  response.reset();
  IsSuccessful = false;
  FFErrors.clear();
  AccessToken.clear();
  RedirectedTo.reset();
  last_error_.reset();

  CWinHttpRequest request(session_);
  request.Url = Url;
  request.Verb = "POST";
  // The request is not followed to a redirect target; the 3xx branch records the Location header
  // instead.
  request.FollowRedirects = false;
  request.body = Body();
  request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request.SetRequestHeader("Content-Length", std::to_string(request.body.size()));

  response = request.GetResponse();
  // A missing response means the request itself failed, so its reason is kept in last_error_ and
  // IsSuccessful stays false.
  if (!response) {
    last_error_ = request.LastError();
    return;
  }
  if (response->Status == 200) {
    AccessToken = AccessTokenFromAnswer(response->ResponseText);
    IsSuccessful = true;
  } else if (response->Status >= 300 && response->Status < 400) {
    RedirectedTo = response->GetResponseHeader("Location").value_or("");
    FFErrors.push_back(CFFError{
        "redirect", "the token endpoint answered " + std::to_string(response->Status) + " and points to '" +
                        UrlForLog(*RedirectedTo) + "'; a sign-in is never sent on to another address"});
  } else {
    FFErrors = CFFError().ParseText(response->ResponseText);
  }
}

}  // namespace k27305
