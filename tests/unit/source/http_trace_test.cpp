/*
 * Pins three logging helpers of the HTTP request code: removing user info from URLs, recognising
 * credential headers, and building the text for a transport failure.
 */
#include <gtest/gtest.h>

#include "source/c_win_http_request.h"

namespace k27305 {
namespace {

TEST(HttpTrace, UrlsLoseTheirUserInfo) {
  struct Case {
    std::string url;
    std::string expected;
  };
  // Everything before the last @ of the authority becomes ***, so a password containing @ is
  // hidden whole. An @ in the query is left alone, and text that is not a URL passes unchanged.
  const std::vector<Case> cases = {
      {"https://host.test/path?q=1", "https://host.test/path?q=1"},
      {"https://user:pw@host.test/path", "https://***@host.test/path"},
      {"https://user:p@ss@host.test", "https://***@host.test"},
      {"https://host.test/mail?to=a@b.test", "https://host.test/mail?to=a@b.test"},
      {"not a url", "not a url"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlForLog(c.url), c.expected) << c.url;
}

TEST(HttpTrace, CredentialHeadersAreSecret) {
  // The check ignores case, as proxy-authorization in lower case shows.
  for (const char* name : {"Authorization", "proxy-authorization", "Cookie", "X-Api-Key", "X-Auth-Token",
                           "Client-Secret"}) {
    EXPECT_TRUE(IsSecretHeader(name)) << name;
  }
  for (const char* name : {"Accept", "Content-Type", "User-Agent", "Prefer"}) {
    EXPECT_FALSE(IsSecretHeader(name)) << name;
  }
}

TEST(HttpTrace, FailureTextKeepsThePlatformWording) {
  // The exact wording and the CR LF break are pinned as the platform writes them.
  EXPECT_EQ(TransportFailureText(7, "Couldn't connect to server"), "Error 7 occured!\r\nCouldn't connect to server");
}

}  // namespace
}  // namespace k27305
