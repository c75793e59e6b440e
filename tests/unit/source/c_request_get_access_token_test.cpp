/*
 * Checks that AccessTokenFromAnswer returns the value of the first member, whatever its name.
 * Quotes and surrounding blanks are removed and anything from a colon on is dropped. No member, or
 * an empty answer, gives an empty token.
 */
#include "source/c_request_get_access_token.h"

#include <gtest/gtest.h>

namespace k27305 {
namespace {

TEST(AccessTokenFromAnswer, TakesTheFirstMemberValueAsPlainText) {
  struct Case {
    const char* name;
    const char* answer;
    const char* token;
  };
  const std::vector<Case> cases = {
      {"compact", R"({"access_token":"nst0a1b","expires_in":3600,"token_type":"Bearer"})", "nst0a1b"},
      {"pretty-printed with CR LF", "{\r\n  \"access_token\": \"nst0a1b\",\r\n  \"expires_in\": 3600\r\n}",
       "nst0a1b"},
      {"first member is not the token", R"({"expires_in":3600,"access_token":"nst0a1b"})", "3600"},
      {"value with a colon keeps only its first part", R"({"access_token":"ab:cd","x":1})", "ab"},
      {"no member", "{}", ""},
      {"empty answer", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccessTokenFromAnswer(c.answer), c.token) << c.name;
  }
}

}  // namespace
}  // namespace k27305
