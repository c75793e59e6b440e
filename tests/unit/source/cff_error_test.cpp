/*
 * Pins what CFFError::ParseText yields for error answers, as one string of Code and Description
 * pairs, so every result of its flat scan shows in the expected text.
 */
#include <gtest/gtest.h>

#include "source/cff_error.h"

namespace k27305 {
namespace {

// Each item becomes [Code|Description] in order, so an empty string means no items.
std::string Describe(const std::vector<CFFError>& items) {
  std::string out;
  for (const auto& item : items) out += "[" + item.Code + "|" + item.Description + "]";
  return out;
}

// The scan is deliberately naive; these cases pin down what callers see, quirks included.
TEST(CFFError, ParseTextScansFlatly) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The rows record the scan as it is. A value can lose characters, stop at a colon or a comma,
  // keep a quote after a blank, or end the scan early, and a piece without a usable name gives
  // nothing. The last row shows that the final character dropped is a whole two-byte sequence, not
  // a single byte.
  const std::vector<Case> cases = {
      {"empty array", "[]", ""},
      {"empty text", "", ""},
      {"token error", R"({"error":"invalid_grant","error_description":"invalid_username_or_password"})",
       "[error|invalid_grant][error_description|invalid_username_or_password]"},
      {"array of objects", R"([{"code":"E1","message":"bad"},{"code":"E2","message":"worse"}])",
       "[code|E1][message|bad][code|E2][message|worse]"},
      {"number loses first and last digit", R"({"status":400})", "[status|0]"},
      {"value cut at a colon", R"({"error":"a:b"})", "[error|a]"},
      {"value cut at a comma, scan stops at the tail", R"({"error":"x","error_description":"a, b","more":"m"})",
       "[error|x][error_description|]"},
      {"blank after colon shifts the quote in", R"({"error": "x"})", "[error|\"x]"},
      {"pretty-printed names keep line break and indent", "{\r\n  \"error\":\"x\"\r\n}", "[\n  \"error|x\"\r]"},
      {"empty object", "{}", ""},
      {"piece without colon first", R"({"lonely"})", ""},
      {"name too short to strip", R"({a:"x"})", ""},
      {"empty name", R"({"":"x"})", "[|x]"},
      {"empty value", R"({"a":""})", "[a|]"},
      {"colon is last", R"({"a":})", ""},
      {"last character dropped by characters", "{\"unit\":\"\xC2\xB0" "C\xC2\xB0}", "[unit|\xC2\xB0" "C]"},
  };
  // One const parser serves every row, so ParseText keeps no state between calls.
  const CFFError parser;
  for (const auto& c : cases) EXPECT_EQ(Describe(parser.ParseText(c.text)), c.expected) << c.name;
}

}  // namespace
}  // namespace k27305
