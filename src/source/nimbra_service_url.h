#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// The address of one Nimbra service: "https://" + prefix + the configured address from the first "-" of
// its host name on ("https://acme-nimbra.test" with "api" gives "https://api-nimbra.test"). Throws
// std::invalid_argument when the host name has no "-".
std::string NimbraServiceUrl(std::string_view configured_url, std::string_view service_prefix);

// A text made safe as one segment of a URL path: everything but letters, digits and "-._~" becomes "%XX".
std::string UrlPathSegment(std::string_view text);

// A text made safe as one value of a query string: everything but letters, digits, "-._~" and ":" becomes
// "%XX", so that no value can end its parameter ("&", "#"), add one ("="), or change its own meaning ("+"
// read as a blank, "%"). ":" has no meaning there and keeps a time stamp readable.
std::string UrlQueryValue(std::string_view text);

}  // namespace k27305
