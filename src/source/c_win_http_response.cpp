#include "source/c_win_http_response.h"

#include <algorithm>
#include <cctype>

namespace k27305 {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void CWinHttpResponse::SetProperties(HttpAnswer response) {
  Status = static_cast<std::int16_t>(response.status);
  StatusText = std::move(response.status_text);
  ResponseText = std::move(response.body);
  headers_ = std::move(response.headers);
}

std::optional<std::string> CWinHttpResponse::GetResponseHeader(std::string_view name) const {
  for (const auto& header : headers_) {
    if (EqualsIgnoringCase(header.key, name)) return header.Value;
  }
  return std::nullopt;
}

void CResponse::Initialize(const HttpAnswer& response) {
  Status = static_cast<std::int16_t>(response.status);
  StatusText = response.status_text;
  ResponseText = response.body;
}

}  // namespace k27305
