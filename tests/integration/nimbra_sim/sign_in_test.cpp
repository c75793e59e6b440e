/*
 * Tests the simulator's sign-in and token checks from the client side, using the SimRequest,
 * TokenBody, SignIn and Bearer helpers of sim_client.h. It covers which token paths answer on
 * which service and how each bad credential is refused. It then checks that data requests need a
 * valid, unexpired bearer token, and that the request log masks secrets while keeping form field
 * order. Last, it checks that TLS is verified against the simulator's own CA file and host names.
 */
#include <gtest/gtest.h>

#include "sim_client.h"

namespace k27305::testing {
namespace {

// A data request that needs a bearer token; the tests only look at its HTTP status, so the query
// values just have to be accepted.
const std::string kMeasurements =
    "/api/v4/StandardMeasurements?lp=100101&modifiedDateBegin=2024-03-09T00:00:00Z&modifiedDateEnd=2024-03-10T00:00:00Z";

// Each case posts a token body to one URL and expects a status and a substring of the answer; an
// empty body_part matches any body, because find("") returns 0.
TEST(NimbraSimSignIn, TokenEndpointsCheckEveryCredential) {
  NimbraSim sim;
  struct Case {
    const char* name;
    std::string url;
    std::string body;
    long status;
    const char* body_part;
  };
  // The wrong-password case sends the password raw instead of form-encoded, so its '&' and '='
  // split it into other form fields and the grant fails.
  const std::vector<Case> cases = {
      {"older identity service", sim.ServiceUrl("vavo") + "/core/connect/token", TokenBody(kEncodedPassword), 200,
       "{\"access_token\":\""},
      {"newer identity service", sim.ServiceUrl("api") + "/connect/token", TokenBody(kEncodedPassword), 200,
       "{\"access_token\":\""},
      {"wrong client secret", sim.ServiceUrl("api") + "/connect/token", TokenBody(kEncodedPassword, "nope"), 400,
       "invalid_client"},
      {"wrong password", sim.ServiceUrl("api") + "/connect/token", TokenBody("Lab&Pass=1 +x"), 400, "invalid_grant"},
      {"unknown user", sim.ServiceUrl("api") + "/connect/token",
       TokenBody(kEncodedPassword, "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58", "someone"), 400, "invalid_grant"},
      {"older path on the newer service", sim.ServiceUrl("api") + "/core/connect/token", TokenBody(kEncodedPassword),
       404, ""},
      {"newer path on a data service", sim.ServiceUrl("ffco") + "/connect/token", TokenBody(kEncodedPassword), 404,
       ""},
  };
  for (const Case& c : cases) {
    SimAnswer a = SimRequest(sim, c.url, {}, c.body);
    // The transport result is asserted first, so a connection failure stops here instead of
    // showing a misleading status 0.
    ASSERT_EQ(a.code, CURLE_OK) << c.name << ": " << curl_easy_strerror(a.code);
    EXPECT_EQ(a.status, c.status) << c.name << ": " << a.body;
    EXPECT_NE(a.body.find(c.body_part), std::string::npos) << c.name << ": " << a.body;
  }
}

// The order matters: sign in, accept the token, refuse a bad or absent one, expire all tokens,
// refuse the old token, then accept a fresh one.
TEST(NimbraSimSignIn, DataNeedsAValidUnexpiredToken) {
  NimbraSim sim;
  const std::string token = SignIn(sim);
  ASSERT_FALSE(token.empty());
  // SignIn cuts the token at the next double quote, so a token holding one of these characters
  // could come back damaged.
  EXPECT_EQ(token.find_first_of(",: \""), std::string::npos) << "a token must survive the plain-text extraction";
  const std::string url = sim.ServiceUrl("vever") + kMeasurements;
  EXPECT_EQ(SimRequest(sim, url, Bearer(token)).status, 200);
  EXPECT_EQ(SimRequest(sim, url, Bearer("not-a-token")).status, 401);
  EXPECT_EQ(SimRequest(sim, url, {}).status, 401);
  // Expiry is triggered on the ffco service and checked on vever, so the token state is shared by
  // the services of one simulator.
  EXPECT_EQ(SimRequest(sim, sim.ServiceUrl("ffco") + "/_sim/expire-tokens", {}, "now").status, 200);
  EXPECT_EQ(SimRequest(sim, url, Bearer(token)).status, 401) << "an expired token must be refused";
  EXPECT_EQ(SimRequest(sim, url, Bearer(SignIn(sim))).status, 200) << "a new token works again";
}

TEST(NimbraSimSignIn, TokenLifetimeZeroExpiresAtOnce) {
  // With a lifetime of 0 the token is already expired at its first use.
  NimbraSim sim({{"--token-lifetime", "0"}});
  const std::string token = SignIn(sim);
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(SimRequest(sim, sim.ServiceUrl("vever") + kMeasurements, Bearer(token)).status, 401);
}

TEST(NimbraSimSignIn, RequestLogMasksSecretsAndKeepsFieldOrder) {
  NimbraSim sim;
  const std::string token = SignIn(sim);
  SimRequest(sim, sim.ServiceUrl("vever") + kMeasurements, Bearer(token));
  const std::vector<std::string> log = sim.RequestLog();
  // Exactly two lines are expected: the token request first, then the data request.
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find("Lab%26Pass"), std::string::npos) << line;
    EXPECT_EQ(line.find("5C81D2A0"), std::string::npos) << line;
  }
  // Masking keeps the field order of TokenBody; only the secret and the password become ***.
  EXPECT_NE(log[0].find("client_id=TessaryARTInterface&client_secret=***&username=lab.user%40acme.test&password=***"
                        "&grant_type=password&scope=DORuvadiVUD"),
            std::string::npos)
      << log[0];
  EXPECT_NE(log[1].find("\"Authorization\":\"Bearer ***\""), std::string::npos) << log[1];
  // The single sign-in of this test is expected to carry sequence number 1.
  EXPECT_NE(log[1].find("\"tokenSeq\":1"), std::string::npos) << log[1];
  EXPECT_NE(log[1].find("\"status\":200"), std::string::npos) << log[1];
}

TEST(NimbraSimSignIn, CertificateIsCheckedAgainstTheGeneratedAuthority) {
  NimbraSim sim;
  const std::string path = "/connect/token";
  // With false, no CA file is set and the generated certificate is unknown to libcurl's default
  // store.
  EXPECT_EQ(SimRequest(sim, sim.ServiceUrl("api") + path, {}, TokenBody(kEncodedPassword), false).code,
            CURLE_PEER_FAILED_VERIFICATION)
      << "without the CA file the peer must not be trusted";
  // The expected code shows that the TLS handshake is reached; only the host-name check with
  // VERIFYHOST 2 fails.
  EXPECT_EQ(SimRequest(sim, "https://api-elsewhere.test" + path, {}, TokenBody(kEncodedPassword)).code,
            CURLE_PEER_FAILED_VERIFICATION)
      << "a host outside the certificate must not be trusted";
  EXPECT_EQ(SimRequest(sim, "https://127.0.0.1" + path, {}, TokenBody(kEncodedPassword)).status, 200);
}

}  // namespace
}  // namespace k27305::testing
