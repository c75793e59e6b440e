// What the program puts on the wire and reads from a refusal: the form encoder's output holds only letters,
// digits, "+" and "%XX" and decodes to its input; query values and multipart file names cannot break out of
// their place; the error-text parser and the token reader take any answer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "csv/c_request_upload_file_csv.h"
#include "fuzz_input.h"
#include "source/c_form_url_encoder.h"
#include "source/c_request_get_access_token.h"
#include "source/cff_error.h"
#include "source/nimbra_service_url.h"

namespace {

using namespace k27305;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "%XX" (and "+" as a blank when `plus_is_blank`); fails the property on anything else unexpected.
std::string Decoded(const std::string& encoded, bool plus_is_blank, const std::string& what) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      const int high = i + 1 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
      const int low = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
      fuzzing::Check(high >= 0 && low >= 0, what + ": bad escape in " + encoded);
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plus_is_blank) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string form = CFormUrlEncoder::Encode(text);
  for (const char c : form) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '%';
    fuzzing::Check(allowed, std::string("the form encoder let '") + c + "' through");
  }
  fuzzing::Check(Decoded(form, true, "form") == text, "the form text does not decode to its input");

  const std::string query = UrlQueryValue(text);
  fuzzing::Check(query.find_first_of("&=#+ ?/\r\n") == std::string::npos,
                 "a query value can break out: " + query);
  fuzzing::Check(Decoded(query, false, "query") == text, "the query value does not decode to its input");
  const std::string segment = UrlPathSegment(text);
  fuzzing::Check(segment.find_first_of("/?#") == std::string::npos && segment != "." && segment != "..",
                 "a path segment can break out: " + segment);

  const std::string file_name = MultipartFileName(text);
  fuzzing::Check(file_name.find_first_of("\"\r\n") == std::string::npos, "a file name can break its header");

  for (const CFFError& error : CFFError().ParseText(text)) {
    fuzzing::Check(error.Code.size() <= text.size() && error.Description.size() <= text.size(),
                   "an error item longer than the answer");
  }
  fuzzing::Check(AccessTokenFromAnswer(text).size() <= text.size(), "a token longer than the answer");
  return 0;
}
