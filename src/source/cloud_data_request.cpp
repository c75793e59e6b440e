/*
 * Send clears the previous call's results, builds the bearer-authorized GET, optionally logs the
 * address with user info masked, and keeps the answer.
 */
#include "source/cloud_data_request.h"

#include "log/app_log.h"

namespace k27305 {

std::string UrlWithEncodedBlanks(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    if (c == ' ') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

void CloudDataRequest::Send(const std::string& path_and_query, std::optional<UrlLogLine> log_line) {
  // Cleared first so that a call without answer leaves no stale answer, flag or error from the
  // call before.
  response.reset();
  IsSuccessful = false;
  FFErrors.clear();
  last_error_.reset();

  CWinHttpRequest request(session_);
  request.SetRequestHeader("Authorization", "Bearer " + AccessToken);
  request.SetRequestHeader("Accept", "application/json;odata.metadata=none");
  // requested_url_ keeps its blanks; only the copy sent gets them as "%20", e.g. "isActive eq
  // true" goes out as "isActive%20eq%20true".
  requested_url_ = Url + path_and_query;
  request.Url = UrlWithEncodedBlanks(requested_url_);
  request.Verb = "GET";
  if (log_line && AppLog().ShouldLog(log_line->level)) {
    AppLog().WriteLog(std::string(log_line->prefix) + UrlForLog(requested_url_), log_line->level);
  }

  response = request.GetResponse();
  if (!response) {
    last_error_ = request.LastError();
    return;
  }
  IsSuccessful = response->Status == 200;
}

}  // namespace k27305
