/*
 * Checks the sign-in against the simulator. The identity-server flag picks which service host and
 * path receives the token POST. A refused sign-in leaves an empty token with its error items, and
 * a redirected sign-in fails without following the redirect. A later successful call clears
 * earlier errors. Some cases go through the reader with the test peer; others drive
 * CRequestGetAccessToken directly over an HttpSession built from the simulator's CA file and
 * connect-to setting.
 */
#include <gtest/gtest.h>

#include "source/c_request_get_access_token.h"
#include "source/custom_source.h"
#include "source_test_support.h"
#include "support/custom_source_peer.h"

namespace k27305::testing {
namespace {

TEST(SourceSignIn, IdentityFlagChoosesTheTokenEndpointAndTheTokenOpensTheData) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  UseTestLog(0);
  struct Case {
    const char* flag;
    const char* host;
    const char* path;
  };
  // Only the exact text "TRUE" is expected to select the api host with /connect/token; lower-case
  // "true", "FALSE" and an empty flag all expect the vavo host with /core/connect/token.
  const std::vector<Case> cases = {
      {"TRUE", "api", "/connect/token"},
      {"true", "vavo", "/core/connect/token"},
      {"FALSE", "vavo", "/core/connect/token"},
      {"", "vavo", "/core/connect/token"},
  };
  for (const Case& c : cases) {
    CustomSource source(*SourceConfig(sim, {{"K27305\\IDENTITY_SERVER_4", c.flag}}));
    // Marking the request count before the sign-in makes served[0] the token POST and served[1]
    // the GetLocations request.
    const std::size_t mark = ServedCount(sim);
    // A non-empty starting value shows that the sign-in replaces the caller's token rather than
    // leaving it as it was.
    std::string token = "left over";
    CustomSourceTestPeer::AcquireAccessToken(source, token);
    EXPECT_FALSE(token.empty()) << "flag '" << c.flag << "'";
    EXPECT_NE(token, "left over") << "flag '" << c.flag << "'";
    EXPECT_FALSE(CustomSourceTestPeer::Call(source, "GetLocations", token).empty())
        << "flag '" << c.flag << "'";

    const std::vector<ServedRequest> served = ServedRequests(sim, mark);
    ASSERT_EQ(served.size(), 2u) << "flag '" << c.flag << "'";
    EXPECT_EQ(served[0].method, "POST") << "flag '" << c.flag << "'";
    EXPECT_EQ(served[0].host, c.host) << "flag '" << c.flag << "'";
    EXPECT_EQ(served[0].path, c.path) << "flag '" << c.flag << "'";
    EXPECT_EQ(served[0].status, 200) << "flag '" << c.flag << "'";
    EXPECT_EQ(served[1].status, 200) << "flag '" << c.flag << "'";
    // A positive token_seq means the simulator saw a valid token on the data request; it logs 0
    // when none was shown.
    EXPECT_GT(served[1].token_seq, 0) << "the data request must carry the new token";
  }
}

TEST(SourceSignIn, RefusedSignInGivesTheErrorItemsAndAnEmptyToken) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  UseTestLog(0);
  struct Case {
    const char* name;
    std::string user;
    std::string password;
    std::string client_secret;
    const char* error;
  };
  // A wrong user or password is expected to give invalid_grant, while a wrong client secret gives
  // invalid_client, so the two error kinds are told apart.
  const std::vector<Case> cases = {
      {"wrong password", kSimUser, "Lab&Pass=1 +y", kSimClientSecret, "invalid_grant"},
      {"unknown user", "nobody@acme.test", kSimPassword, kSimClientSecret, "invalid_grant"},
      {"wrong client secret", kSimUser, kSimPassword, "00000000-0000-0000-0000-000000000000",
       "invalid_client"},
  };
  TransportSettings settings;
  settings.ca_bundle = sim.CaFile();
  settings.connect_to = sim.ConnectTo();
  HttpSession session(settings);
  for (const Case& c : cases) {
    CRequestGetAccessToken sign_in(session);
    sign_in.Url = sim.ServiceUrl("api") + "/connect/token";
    sign_in.ClientId = "TessaryARTInterface";
    sign_in.ClientSecret = c.client_secret;
    sign_in.Scope = "DORuvadiVUD";
    sign_in.username = c.user;
    sign_in.password = c.password;
    sign_in.getAccessToken();
    EXPECT_FALSE(sign_in.IsSuccessful) << c.name;
    EXPECT_TRUE(sign_in.AccessToken.empty()) << c.name;
    ASSERT_TRUE(sign_in.response.has_value()) << c.name;
    EXPECT_EQ(sign_in.response->Status, 400) << c.name;
    // Each refusal is expected as status 400 whose first error item has code "error" and the OAuth
    // error name as its description; the raw response is printed if the list is empty.
    ASSERT_FALSE(sign_in.FFErrors.empty()) << c.name << ": " << sign_in.response->ResponseText;
    EXPECT_EQ(sign_in.FFErrors[0].Code, "error") << c.name;
    EXPECT_EQ(sign_in.FFErrors[0].Description, c.error) << c.name;
  }

  // Through the reader: the token is emptied and the data requests that follow are refused.
  CustomSource source(*SourceConfig(sim, {{"K27305\\NIMBRA_PWD", ""}}));
  std::string token = "an older token";
  CustomSourceTestPeer::AcquireAccessToken(source, token);
  EXPECT_TRUE(token.empty());
  EXPECT_TRUE(CustomSourceTestPeer::Call(source, "GetLocations", token).empty());
}

// A 307 or 308 would post the password and the client secret again, to wherever the answer points. A
// redirected sign-in is refused, names the address, and nothing is sent there.
TEST(SourceSignIn, ARedirectedSignInFailsNamingTheLocationAndIsNotFollowed) {
  NimbraSim& sim = SharedSim();
  UseTestLog(0);
  // The target is another service host of the simulator, so a followed redirect would show up as a
  // second served request.
  const std::string elsewhere = sim.ServiceUrl("ffco") + "/connect/token?steal=1";
  for (const char* flag : {"TRUE", "FALSE"}) {
    const std::string path = std::string(flag) == "TRUE" ? "/connect/token" : "/core/connect/token";
    // The fault rule makes the simulator answer this flag's token path with a redirect to
    // `elsewhere`, expected below as a 307.
    SetSimFaults(sim, "redirect " + path + "=" + elsewhere);
    CustomSource source(*SourceConfig(sim, {{"K27305\\IDENTITY_SERVER_4", flag}}));
    const std::size_t mark = ServedCount(sim);
    std::string token = "an older token";
    try {
      CustomSourceTestPeer::AcquireAccessToken(source, token);
      ADD_FAILURE() << flag << ": the redirected sign-in passed";
    } catch (const CloudRequestError& error) {
      EXPECT_NE(std::string(error.what()).find("redirects it to '" + elsewhere + "'"), std::string::npos)
          << error.what();
      // The error may name the redirect address but must not carry the password.
      EXPECT_EQ(std::string(error.what()).find(kSimPassword), std::string::npos);
    }
    const std::vector<ServedRequest> served = ServedRequests(sim, mark);
    // A single served request, the 307 itself, proves the credentials were not posted again to the
    // new location.
    ASSERT_EQ(served.size(), 1u) << flag << ": the password went on to the redirect's address";
    EXPECT_EQ(served[0].path, path);
    EXPECT_EQ(served[0].status, 307);
  }
  // Clearing the rule keeps the redirect from reaching later tests on the shared simulator.
  SetSimFaults(sim, "");
}

TEST(SourceSignIn, SuccessfulCallClearsTheErrorsOfAnEarlierOne) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  TransportSettings settings;
  settings.ca_bundle = sim.CaFile();
  settings.connect_to = sim.ConnectTo();
  HttpSession session(settings);
  // One request object serves both calls, so the second getAccessToken must reset the FFErrors
  // left by the first.
  CRequestGetAccessToken sign_in(session);
  sign_in.Url = sim.ServiceUrl("vavo") + "/core/connect/token";
  sign_in.ClientId = "TessaryARTInterface";
  sign_in.ClientSecret = kSimClientSecret;
  sign_in.Scope = "DORuvadiVUD";
  sign_in.username = kSimUser;
  sign_in.password = "wrong";
  sign_in.getAccessToken();
  ASSERT_FALSE(sign_in.FFErrors.empty());
  sign_in.password = kSimPassword;
  sign_in.getAccessToken();
  EXPECT_TRUE(sign_in.IsSuccessful);
  EXPECT_FALSE(sign_in.AccessToken.empty());
  EXPECT_TRUE(sign_in.FFErrors.empty());
}

}  // namespace
}  // namespace k27305::testing
