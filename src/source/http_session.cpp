/*
 * Sends HTTP requests through one reused libcurl easy handle. Each Perform resets the handle's
 * options and applies the common settings: https only, verified TLS, redirects, proxy, timeouts,
 * the optional connect-to entries and the abort check. It then sets the verb, body and checked
 * headers, and collects the body and the last answer's status line and headers into an HttpAnswer.
 * Every setup or transfer failure is thrown as HttpTransportError carrying the curl code.
 */
#include "source/http_session.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "util/text.h"

namespace k27305 {
namespace {

// Global setup runs once per process; if it throws, std::call_once leaves the flag unset, so the
// next session tries again.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw HttpTransportError(CURLE_FAILED_INIT, "The HTTP library could not be initialised");
    }
  });
}

// Letters, digits and the listed marks are the only characters accepted in a header name or a
// verb.
bool IsTokenChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

bool HasLineBreakOrNul(std::string_view text) {
  // The length 3 keeps the NUL in the set; a view built from the literal alone would stop before
  // it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Returning the full count tells curl that every byte was taken; any other value would make curl
// abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpAnswer*>(user)->body.append(data, size * count);
  return size * count;
}

// Every answer (a redirect, an interim 100, the final one) starts with its status line; only the last
// answer's status and headers are kept.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  // Header lines arrive one at a time, with their line ending, which the trim removes.
  auto& answer = *static_cast<HttpAnswer*>(user);
  const std::string_view line = TrimmedView(std::string_view(data, size * count));
  if (line.substr(0, 5) == "HTTP/") {
    answer.headers.clear();
    const auto first_space = line.find(' ');
    // "HTTP/1.1 404 Not Found" gives "Not Found"; a status line with no reason phrase gives an
    // empty text. Lines without a colon, such as the blank closing line, are ignored.
    const auto second_space = first_space == std::string_view::npos ? first_space : line.find(' ', first_space + 1);
    answer.status_text =
        second_space == std::string_view::npos ? std::string() : Trimmed(line.substr(second_space + 1));
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    answer.headers.push_back(CRequestHeader{Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1))});
  }
  return size * count;
}

template <typename T>
void SetOption(CURL* handle, CURLoption option, T value) {
  const CURLcode code = curl_easy_setopt(handle, option, value);
  if (code != CURLE_OK) throw HttpTransportError(code, curl_easy_strerror(code));
}

}  // namespace

// connect_to is a ";"-separated list: "a; ;b" gives the two entries a and b, with blank entries
// skipped.
HttpSession::HttpSession(TransportSettings settings) : settings_(std::move(settings)) {
  InitCurlOnce();
  handle_.reset(curl_easy_init());
  if (!handle_) throw HttpTransportError(CURLE_FAILED_INIT, "The HTTP connection handle could not be created");
  std::string_view rest = settings_.connect_to;
  while (!rest.empty()) {
    const auto separator = rest.find(';');
    const std::string_view entry = TrimmedView(rest.substr(0, separator));
    if (!entry.empty()) AppendToList(connect_to_, std::string(entry));
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
  }
}

// curl_slist_append returns the list's head, or null with the list untouched. On success the old
// pointer is released before the new head is taken, so the nodes it shares are not freed twice.
void HttpSession::AppendToList(SlistPtr& list, const std::string& entry) {
  curl_slist* extended = curl_slist_append(list.get(), entry.c_str());
  if (extended == nullptr) throw HttpTransportError(CURLE_OUT_OF_MEMORY, "Out of memory building a request");
  list.release();
  list.reset(extended);
}

void HttpSession::ApplyCommonOptions() {
  CURL* handle = handle_.get();
  // A reset keeps the open connections and TLS sessions; only the options go.
  curl_easy_reset(handle);
  // Cleared so that a message from an earlier call is never reported for this one.
  error_buffer_[0] = '\0';
  SetOption(handle, CURLOPT_ERRORBUFFER, error_buffer_);
  // Keeps curl from using signals for its timeouts.
  SetOption(handle, CURLOPT_NOSIGNAL, 1L);
  SetOption(handle, CURLOPT_PROTOCOLS_STR, "https");
  SetOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  SetOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
  SetOption(handle, CURLOPT_MAXREDIRS, 10L);
  // HTTP/1.1 answers carry the reason phrase that StatusText reports.
  SetOption(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  SetOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  SetOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.ca_bundle.empty()) SetOption(handle, CURLOPT_CAINFO, settings_.ca_bundle.c_str());
  if (connect_to_) SetOption(handle, CURLOPT_CONNECT_TO, connect_to_.get());
  // An empty proxy text means a direct connection even when http(s)_proxy is set in the environment.
  SetOption(handle, CURLOPT_PROXY, settings_.proxy_server.c_str());
  // Without a proxy, "*" bypasses proxies for every host; with one, no host is exempt.
  SetOption(handle, CURLOPT_NOPROXY, settings_.proxy_server.empty() ? "*" : "");
  SetOption(handle, CURLOPT_CONNECTTIMEOUT, settings_.connect_timeout_seconds);
  // Together these fail a transfer that stays below 1 byte per second for receive_timeout_seconds.
  SetOption(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  SetOption(handle, CURLOPT_LOW_SPEED_TIME, settings_.receive_timeout_seconds);
  // The progress callback is installed only when an abort check exists.
  if (abort_) {
    SetOption(handle, CURLOPT_NOPROGRESS, 0L);
    SetOption(handle, CURLOPT_XFERINFOFUNCTION, &HttpSession::AbortCheck);
    SetOption(handle, CURLOPT_XFERINFODATA, static_cast<void*>(this));
  }
}

// A non-zero return makes curl abort the transfer, and Perform then throws with curl's code.
int HttpSession::AbortCheck(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<HttpSession*>(session)->abort_() ? 1 : 0;
}

// GET with no body and HEAD use curl's own modes. POST, or any verb with a body, sends the body,
// and every verb other than POST is named as a custom request. The text is kept in verb_text_
// because curl holds on to the pointer.
void HttpSession::ApplyVerbAndBody(std::string_view verb, const std::string& body) {
  CURL* handle = handle_.get();
  if (verb == "GET" && body.empty()) {
    SetOption(handle, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (verb == "HEAD") {
    SetOption(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  if (verb == "POST" || !body.empty()) {
    SetOption(handle, CURLOPT_POSTFIELDS, body.c_str());
    SetOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  if (verb != "POST") {
    verb_text_ = std::string(verb);
    SetOption(handle, CURLOPT_CUSTOMREQUEST, verb_text_.c_str());
  }
}

// Checks each name and value before anything is sent. An empty value is written as "Name;", and a
// content type is never sent unless the caller gave one.
HttpSession::SlistPtr HttpSession::BuildHeaderList(std::string_view verb,
                                                   const std::vector<CRequestHeader>& headers) {
  SlistPtr list;
  bool has_content_type = false;
  for (const auto& header : headers) {
    if (!IsToken(header.key)) {
      throw HttpTransportError(CURLE_BAD_FUNCTION_ARGUMENT,
                               "Invalid request header name \"" + header.key + "\"");
    }
    // The value itself is never quoted: it may be a credential.
    if (HasLineBreakOrNul(header.Value)) {
      throw HttpTransportError(CURLE_BAD_FUNCTION_ARGUMENT,
                               "The value of request header \"" + header.key + "\" holds a line break");
    }
    has_content_type = has_content_type || EqualsNoCase(header.key, "Content-Type");
    // "Name;" is curl's way of sending a header with an empty value.
    AppendToList(list, header.Value.empty() ? header.key + ";" : header.key + ": " + header.Value);
  }
  // Send only what the caller asked for: no made-up content type, no 100-continue round trip.
  if (verb != "GET" && verb != "HEAD" && !has_content_type) AppendToList(list, "Content-Type:");
  AppendToList(list, "Expect:");
  return list;
}

HttpAnswer HttpSession::Perform(std::string_view verb, const std::string& url,
                                const std::vector<CRequestHeader>& headers, const std::string& body) {
  // Checked first, before any option is changed.
  if (!IsToken(verb)) throw HttpTransportError(CURLE_BAD_FUNCTION_ARGUMENT, "Invalid request verb \"" + std::string(verb) + "\"");
  ApplyCommonOptions();
  CURL* handle = handle_.get();
  SetOption(handle, CURLOPT_URL, url.c_str());
  ApplyVerbAndBody(verb, body);
  // The list must stay alive until the transfer ends, so it is held to the end of this call.
  const SlistPtr header_list = BuildHeaderList(verb, headers);
  SetOption(handle, CURLOPT_HTTPHEADER, header_list.get());

  HttpAnswer answer;
  SetOption(handle, CURLOPT_WRITEFUNCTION, &CollectBody);
  SetOption(handle, CURLOPT_WRITEDATA, static_cast<void*>(&answer));
  SetOption(handle, CURLOPT_HEADERFUNCTION, &CollectHeader);
  SetOption(handle, CURLOPT_HEADERDATA, static_cast<void*>(&answer));

  // The body and headers are written into answer by the callbacks while this call runs.
  const CURLcode code = curl_easy_perform(handle);
  // The list and the body buffer must not outlive this call in the handle's options.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
  if (code != CURLE_OK) {
    std::string description = curl_easy_strerror(code);
    // curl's detailed message, when there is one, is appended to its general description of the
    // code.
    if (error_buffer_[0] != '\0') description += ": " + Trimmed(error_buffer_);
    throw HttpTransportError(code, description);
  }
  long status = 0;
  // The status comes from curl, while the header callback supplies only the reason text and the
  // headers.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  answer.status = status;
  return answer;
}

}  // namespace k27305
