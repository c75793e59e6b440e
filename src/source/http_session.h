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
#include "util/stop_request.h"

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
// URLs are followed, and only by requests that allow it. An answer body beyond the settings' limit, or
// headers beyond kMaxAnswerHeaderBytes, end the request with an error naming it. Not for use from two
// threads at once.
class HttpSession {
 public:
  explicit HttpSession(TransportSettings settings = {});
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  const TransportSettings& Settings() const { return settings_; }
  // From now on a request is given up (HttpTransportError kTransferAborted) as soon as `stop` is requested;
  // it is asked whenever data moves and about once a second while the peer is silent; nullptr for never.
  // The stop must outlive the session's requests.
  void AbortWhen(const StopRequest* stop) { abort_ = stop; }

  // The most bytes the headers of one answer may take.
  static constexpr std::size_t kMaxAnswerHeaderBytes = 1 << 20;

  // Headers are sent in the given order, a name given twice twice. With `follow_redirects` false a
  // redirect is the answer (its status and Location header). Throws HttpTransportError.
  HttpAnswer Perform(std::string_view verb, const std::string& url,
                     const std::vector<CRequestHeader>& headers, const std::string& body,
                     bool follow_redirects = true);

 private:
  struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };
  struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };
  using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
  using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

  void ApplyCommonOptions(bool follow_redirects);
  void ApplyVerbAndBody(std::string_view verb, const std::string& body);
  static SlistPtr BuildHeaderList(std::string_view verb, const std::vector<CRequestHeader>& headers);
  static void AppendToList(SlistPtr& list, const std::string& entry);

  TransportSettings settings_;
  const StopRequest* abort_ = nullptr;
  CurlPtr handle_;
  SlistPtr connect_to_;
  std::string verb_text_;  // kept alive for CURLOPT_CUSTOMREQUEST
  char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace k27305
