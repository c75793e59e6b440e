#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "source/c_request_header.h"
#include "source/http_answer.h"
#include "source/transport_settings.h"

namespace k27305 {

// A request that produced no answer (connection, name resolution, TLS, time-out, malformed request).
// Number is the transport's error code; the text never holds header values or the body.
class HttpTransportError : public std::runtime_error {
 public:
  HttpTransportError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

// The number of the HttpTransportError of a transfer ended by the session's abort check.
inline constexpr int kTransferAborted = CURLE_ABORTED_BY_CALLBACK;

// One synchronous HTTPS client. The connection handle is kept between requests, so consecutive requests to
// the same host reuse the open connection. Certificates and host names are always verified. Only https
// URLs are followed. Not for use from two threads at once.
class HttpSession {
 public:
  explicit HttpSession(TransportSettings settings = {});
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  const TransportSettings& Settings() const { return settings_; }

  // Ends a transfer under way with HttpTransportError kTransferAborted once `abort` answers true; it is asked
  // whenever data moves and about once a second while the peer is silent. Called on the thread of Perform.
  void AbortWhen(std::function<bool()> abort) { abort_ = std::move(abort); }

  // Headers are sent in the given order, a name given twice twice. Throws HttpTransportError.
  HttpAnswer Perform(std::string_view verb, const std::string& url, const std::vector<CRequestHeader>& headers,
                     const std::string& body);

 private:
  struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };
  struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };
  using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
  using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

  void ApplyCommonOptions();
  void ApplyVerbAndBody(std::string_view verb, const std::string& body);
  static SlistPtr BuildHeaderList(std::string_view verb, const std::vector<CRequestHeader>& headers);
  static void AppendToList(SlistPtr& list, const std::string& entry);

  static int AbortCheck(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  TransportSettings settings_;
  std::function<bool()> abort_;
  CurlPtr handle_;
  SlistPtr connect_to_;
  std::string verb_text_;  // kept alive for CURLOPT_CUSTOMREQUEST
  char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace k27305
