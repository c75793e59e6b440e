/*
 * Sends one request over the owner's session, traces it at level kTraceLevel with credentials
 * masked, and turns a transport failure into a message box plus a recorded Failure. GetResponse is
 * the only path that sends; UrlForLog and IsSecretHeader serve the trace, and TransportFailureText
 * builds the box text.
 */
#include "source/c_win_http_request.h"

#include <algorithm>

#include "log/app_log.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr int kTraceLevel = 9;

}  // namespace

bool IsSecretHeader(std::string_view key) {
  const std::string name = LowerAscii(key);
  // Matching is by substring of the lower-cased name, so "Authorization", "X-Api-Key" and
  // "Set-Cookie" all match, and so does any other name containing one of these words.
  for (const std::string_view part : {"auth", "token", "secret", "password", "cookie", "key", "session"}) {
    if (name.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string UrlForLog(const std::string& url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  const auto authority_start = scheme_end + 3;
  const auto authority_end = url.find_first_of("/?#", authority_start);
  // rfind stops at the end of the authority, so an "@" in the path is ignored, and the last "@" is
  // taken so a password holding "@" is masked whole.
  const auto at = url.rfind('@', authority_end == std::string::npos ? std::string::npos : authority_end);
  if (at == std::string::npos || at < authority_start) return url;
  return url.substr(0, authority_start) + "***" + url.substr(at);
}

std::string TransportFailureText(int number, const std::string& description) {
  return "Error " + std::to_string(number) + " occured!" + "\r\n" + description;
}

void CWinHttpRequest::SetRequestHeader(std::string headerKey, std::string headerValue) {
  headers_.push_back(CRequestHeader{std::move(headerKey), std::move(headerValue)});
}

void CWinHttpRequest::TraceRequest() const {
  // Tested first so that no log text is built when this level is not logged.
  if (!AppLog().ShouldLog(kTraceLevel)) return;
  LogActivity("HTTP " + Verb + " " + UrlForLog(Url), kTraceLevel);
  for (const auto& header : headers_) {
    LogActivity("  " + header.key + ": " + (IsSecretHeader(header.key) ? "***" : header.Value), kTraceLevel);
  }
  // The body may hold a password (the sign-in form), so only its size is traced.
  if (!body.empty()) LogActivity("  body: " + std::to_string(body.size()) + " bytes", kTraceLevel);
}

std::optional<CWinHttpResponse> CWinHttpRequest::GetResponse() {
  // Cleared so that LastError describes this call only.
  last_error_.reset();
  try {
    TraceRequest();
    CWinHttpResponse response;
    response.SetProperties(session_.Perform(Verb, Url, headers_, body, FollowRedirects));
    if (AppLog().ShouldLog(kTraceLevel)) {
      LogActivity("HTTP " + std::to_string(response.Status) + " " + response.StatusText + ", " +
                      std::to_string(response.ResponseText.size()) + " bytes",
                  kTraceLevel);
    }
    return response;
  } catch (const HttpTransportError& error) {
    // A transfer ended on request is no failure to show; the caller that asked for it handles it.
    if (error.Number() == kTransferAborted) throw;
    // Numbered transport failures keep the session's number.
    last_error_ = Failure{error.Number(), error.what()};
  } catch (const std::exception& error) {
    // Any other exception has no transport number, so it is recorded under libcurl's
    // CURLE_FAILED_INIT.
    last_error_ = Failure{CURLE_FAILED_INIT, error.what()};
  }
  // Both catch paths set last_error_ before reaching here.
  AppMsgBox().QenMsgBox(TransportFailureText(last_error_->number, last_error_->description),
                        kMbOk | kMbIconStop, std::string("WinHTTP Request"));
  return std::nullopt;
}

}  // namespace k27305
