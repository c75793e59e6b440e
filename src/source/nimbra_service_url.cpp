#include "source/nimbra_service_url.h"

#include <cctype>
#include <stdexcept>

#include "source/c_win_http_request.h"

namespace k27305 {

std::string NimbraServiceUrl(std::string_view configured_url, std::string_view service_prefix) {
  const auto dash = configured_url.find('-');
  // A "-" further on (in a path or query) would send the request to a host the address does not name.
  const auto scheme_end = configured_url.find("://");
  const auto host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const auto host_end = configured_url.find_first_of("/?#", host_start);
  if (dash == std::string_view::npos || (host_end != std::string_view::npos && dash > host_end)) {
    throw std::invalid_argument("The Nimbra address \"" + UrlForLog(std::string(configured_url)) +
                                "\" has no \"-\" in its host name, so the address of the \"" +
                                std::string(service_prefix) + "\" service cannot be made from it");
  }
  return "https://" + std::string(service_prefix) + std::string(configured_url.substr(dash));
}

namespace {

// Every byte but ASCII letters, digits, "-._~" and those of `kept` as "%XX".
std::string PercentEncoded(std::string_view text, std::string_view kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter_or_digit || c == '-' || c == '.' || c == '_' || c == '~' ||
        kept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string UrlPathSegment(std::string_view text) {
  std::string out = PercentEncoded(text, "");
  // "." and ".." are path steps, not names.
  if (out == "." || out == "..") return out == "." ? "%2E" : "%2E%2E";
  return out;
}

std::string UrlQueryValue(std::string_view text) { return PercentEncoded(text, ":"); }

}  // namespace k27305
