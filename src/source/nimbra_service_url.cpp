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

std::string UrlPathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  // "." and ".." are path steps, not names.
  if (out == "." || out == "..") return out == "." ? "%2E" : "%2E%2E";
  return out;
}

}  // namespace k27305
