/*
 * Pins CFormUrlEncoder. Only ASCII letters and digits pass unchanged and a space becomes +. Every
 * other byte, including - _ . ~ and NUL, becomes % and two uppercase hex digits.
 */
#include <gtest/gtest.h>

#include "source/c_form_url_encoder.h"

namespace k27305 {
namespace {

TEST(CFormUrlEncoder, EncodesInThePlatformFlavour) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"a b", "a+b"},
      {"x.y", "x%2Ey"},
      {"-_.~", "%2D%5F%2E%7E"},
      {"@$", "%40%24"},
      {"a+b=c&d", "a%2Bb%3Dc%26d"},
      {"%", "%25"},
      {"  ", "++"},
      {"line\r\n", "line%0D%0A"},
      {"\xC2\xB0" "C", "%C2%B0C"},  // a character outside ASCII: one escape per UTF-8 byte
      {std::string("\0", 1), "%00"},
  };
  for (const auto& c : cases) EXPECT_EQ(CFormUrlEncoder::Encode(c.text), c.expected) << c.text;
}

TEST(CFormUrlEncoder, EncodesTheValueButNotTheAttributeName) {
  // Only the value is encoded; the name is copied as given, blanks included, and joined to it with
  // =.
  EXPECT_EQ(CFormUrlEncoder::EncodeAttribute("scope", "a b"), "scope=a+b");
  EXPECT_EQ(CFormUrlEncoder::EncodeAttribute("a b", "c"), "a b=c");
  EXPECT_EQ(CFormUrlEncoder::EncodeAttribute("password", "p@ss w.rd"), "password=p%40ss+w%2Erd");
  EXPECT_EQ(CFormUrlEncoder::EncodeAttribute("empty", ""), "empty=");
}

}  // namespace
}  // namespace k27305
