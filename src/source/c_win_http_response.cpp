/*
 * Fills the response types from a session answer: CWinHttpResponse takes the answer over by move,
 * headers included, while CResponse copies only status, reason phrase and body.
 */
#include "source/c_win_http_response.h"

#include <algorithm>

#include "util/text.h"

namespace k27305 {

void CWinHttpResponse::SetProperties(HttpAnswer response) {
  Status = static_cast<std::int16_t>(response.status);
  StatusText = std::move(response.status_text);
  ResponseText = std::move(response.body);
  headers_ = std::move(response.headers);
}

std::optional<std::string> CWinHttpResponse::GetResponseHeader(std::string_view name) const {
  for (const auto& header : headers_) {
    // The first match wins, so a repeated header gives its earliest value.
    if (EqualsNoCase(header.key, name)) return header.Value;
  }
  return std::nullopt;
}

void CResponse::Initialize(const HttpAnswer& response) {
  Status = static_cast<std::int16_t>(response.status);
  StatusText = response.status_text;
  ResponseText = response.body;
}

}  // namespace k27305
