/*
 * Percent-encodes text for form bodies byte by byte and builds "name=value" pairs in which only
 * the value is encoded.
 */
#include "source/c_form_url_encoder.h"

namespace k27305 {

std::string CFormUrlEncoder::Encode(std::string_view Text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Text.size() * 3);
  for (const char c : Text) {
    // The cast to unsigned lets bytes above 127 index kHex correctly, so 0xC3 becomes "%C3" and
    // "-" becomes "%2D".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string CFormUrlEncoder::EncodeAttribute(std::string_view attrib, std::string_view Value) {
  std::string out(attrib);
  out += '=';
  out += Encode(Value);
  return out;
}

}  // namespace k27305
