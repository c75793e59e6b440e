#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// text as a JSON string literal, quotes included: ", \ and control characters escaped, the rest (UTF-8)
// left as it is. For building request bodies from outside values.
std::string JsonQuote(std::string_view text);

}  // namespace k27305
