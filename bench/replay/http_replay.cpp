#include "replay/http_replay.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "source/json_reader.h"

namespace k27305::bench {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl's write callback: returning size * count tells curl the whole chunk was taken.
size_t Collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

std::string Escaped(CURL* curl, const std::string& text) {
  char* escaped = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
  // A null from curl_easy_escape gives an empty string.
  std::string result = escaped != nullptr ? escaped : "";
  curl_free(escaped);
  return result;
}

// The logged form with the masked secrets filled in again.
std::string TokenForm(CURL* curl, std::string form, const HttpServer& server) {
  for (const auto& [name, value] :
       {std::pair{"client_secret=***", "client_secret=" + Escaped(curl, server.client_secret)},
        std::pair{"password=***", "password=" + Escaped(curl, server.password)}}) {
    // Only the first occurrence of each masked field is filled in.
    if (const auto at = form.find(name); at != std::string::npos)
      form.replace(at, std::string(name).size(), value);
  }
  return form;
}

std::string AccessToken(const std::string& answer) {
  JsonReader reader;
  const auto parsed = reader.parse(answer);
  // An answer that is not an object, or has no string access_token, gives an empty token, which
  // later Bearer headers then carry.
  if (!parsed || !parsed->IsObject()) return "";
  const JsonValue* token = parsed->AsObject().Find("access_token");
  return token != nullptr && token->IsString() ? token->AsString() : "";
}

}  // namespace

HttpReplayResult ReplayRequests(const std::vector<LoggedRequest>& requests, const HttpServer& server) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  CURL* curl = handle.get();
  if (curl == nullptr) throw std::runtime_error("no curl handle");
  const std::string base = "https://127.0.0.1:" + std::to_string(server.port);
  std::string token;
  HttpReplayResult result;
  const auto started = std::chrono::steady_clock::now();
  for (const LoggedRequest& request : requests) {
    std::unique_ptr<curl_slist, ListDeleter> headers;
    const auto add = [&](const std::string& line) {
      // curl_slist_append returns the list's head, so the pointer is released and re-owned to keep
      // the unique_ptr holding the whole list.
      headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    for (const auto& [name, value] : request.headers) {
      if (name == "Authorization") {
        add("Authorization: Bearer " + token);
      } else if (name != "Content-Length") {
        add(name + ": " + value);
      }
    }
    // An empty "Expect:" keeps curl from sending Expect: 100-continue and waiting before a POST
    // body.
    add("Expect:");
    std::string body;
    std::string form;
    // Reset clears the previous request's options but keeps the handle's open connection for
    // reuse.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL,
                     (base + request.path + (request.query.empty() ? "" : "?" + request.query)).c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, server.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(&body));
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (IsTokenRequest(request)) {
      // CURLOPT_POSTFIELDS keeps only the pointer, so form is declared outside this branch to live
      // until curl_easy_perform.
      form = TokenForm(curl, request.form, server);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    } else if (request.method != "GET") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
      throw std::runtime_error("request " + std::to_string(request.seq) +
                               " got no answer: " + curl_easy_strerror(code));
    }
    long connects = 0;
    // The count is 0 when the transfer reused an open connection.
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    result.connections += connects;
    result.answer_bytes += body.size();
    ++result.requests;
    if (IsTokenRequest(request)) token = AccessToken(body);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace k27305::bench
