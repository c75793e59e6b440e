#pragma once
// The requests that nimbra-sim served, from its request log (one JSON object a line).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace k27305::bench {

struct LoggedRequest {
  int seq = 0;
  std::string method;
  std::string host;
  std::string path;
  std::string query;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent; secrets masked by the server
  std::string form;  // the form body of a token request, secrets masked; empty for other requests
};

// The requests of the log's lines; a line that cannot be read is passed over.
std::vector<LoggedRequest> ReadRequestLog(std::string_view log);

// Whether the request asks for an access token (its answer must be read for the requests after it).
bool IsTokenRequest(const LoggedRequest& request);

}  // namespace k27305::bench
