#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source/c_request_header.h"
#include "source/http_answer.h"

namespace k27305 {

// The answer to one request: status, reason phrase, headers and body text. 4xx and 5xx answers are
// answers like any other; the caller tests Status.
class CWinHttpResponse {
 public:
  std::int16_t Status = 0;
  std::string StatusText;
  std::string ResponseText;

  void SetProperties(HttpAnswer response);

  const std::vector<CRequestHeader>& ResponseHeaders() const { return headers_; }
  // The first header of that name, compared without regard to case.
  std::optional<std::string> GetResponseHeader(std::string_view name) const;

 private:
  std::vector<CRequestHeader> headers_;
};

// The same three fields, filled by Initialize.
class CResponse {
 public:
  std::int16_t Status = 0;
  std::string StatusText;
  std::string ResponseText;

  void Initialize(const HttpAnswer& response);
};

}  // namespace k27305
