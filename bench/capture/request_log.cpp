#include "capture/request_log.h"

#include "source/json_reader.h"

namespace k27305::bench {
namespace {

// A missing member and a member that is not a string both give an empty string, so callers cannot
// tell the two apart.
std::string Text(const JsonObject& object, std::string_view name) {
  const JsonValue* value = object.Find(name);
  return value != nullptr && value->IsString() ? value->AsString() : std::string();
}

}  // namespace

std::vector<LoggedRequest> ReadRequestLog(std::string_view log) {
  std::vector<LoggedRequest> requests;
  JsonReader reader;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    const std::string_view line = log.substr(0, end);
    // A last line without a trailing newline is still read; a trailing newline leaves an empty
    // view, which ends the loop.
    log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
    const std::optional<JsonValue> parsed = line.empty() ? std::nullopt : reader.parse(line);
    if (!parsed || !parsed->IsObject()) continue;
    const JsonObject& object = parsed->AsObject();
    LoggedRequest request;
    const JsonValue* seq = object.Find("seq");
    // The cast truncates toward zero, so 3.9 becomes 3; an absent or non-numeric "seq" gives 0.
    request.seq = seq != nullptr && seq->IsNumber() ? static_cast<int>(seq->AsNumber()) : 0;
    request.method = Text(object, "method");
    request.host = Text(object, "host");
    request.path = Text(object, "path");
    request.query = Text(object, "query");
    if (const JsonValue* headers = object.Find("headers"); headers != nullptr && headers->IsObject()) {
      for (const JsonMember& header : headers->AsObject()) {
        // Header values that are not strings are skipped rather than converted.
        if (header.value.IsString()) request.headers.emplace_back(header.name, header.value.AsString());
      }
    }
    // Only token requests keep "detail"; for every other request form stays empty.
    if (IsTokenRequest(request)) request.form = Text(object, "detail");
    requests.push_back(std::move(request));
  }
  return requests;
}

bool IsTokenRequest(const LoggedRequest& request) {
  // Compares the path's last 14 characters, the length of "/connect/token", so
  // "/auth/connect/token" qualifies but "/connect/tokens" does not; the method test is
  // case-sensitive.
  return request.method == "POST" && request.path.size() >= 14 &&
         request.path.compare(request.path.size() - 14, 14, "/connect/token") == 0;
}

}  // namespace k27305::bench
