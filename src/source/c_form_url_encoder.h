#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// Form encoding for application/x-www-form-urlencoded bodies, in the platform's own flavour: letters and
// digits stay, a blank becomes "+", every other byte (also "-", "_", "." and "~") becomes "%XX" with
// upper-case hex. Text is UTF-8, so a character outside ASCII becomes one "%XX" per byte.
class CFormUrlEncoder {
 public:
  static std::string Encode(std::string_view Text);
  // attrib + "=" + Encode(Value); the attribute name is not encoded.
  static std::string EncodeAttribute(std::string_view attrib, std::string_view Value);
};

}  // namespace k27305
