/*
 * Runs one full reading trace at verbosity 9 under both identity-server flags, plus one refused
 * sign-in. It then checks that the log written since the start holds none of the password or
 * client-secret forms and none of the tokens the sign-ins produced. The forms searched are plain,
 * encoded, partial and stored. Each pass signs in and expires the simulator's tokens, so the next
 * data request is refused and renewed, and the renewal path is traced as well.
 */
#include <gtest/gtest.h>

#include "config/secrets.h"
#include "source/custom_source.h"
#include "source_test_support.h"
#include "support/custom_source_peer.h"

namespace k27305::testing {
namespace {

TEST(SourceSecretsInLog, FullTraceHoldsNoPasswordSecretOrToken) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  UseTestLog(9);
  // The log's length before the test is the mark, so only text written by this test is searched
  // later.
  const std::size_t mark = LogText().size();
  const std::string stored_password = ProtectSecret(kSimPassword);
  const std::string stored_secret = ProtectSecret(kSimClientSecret);
  std::vector<std::string> tokens;

  for (const char* identity : {"TRUE", "FALSE"}) {
    CustomSource source(*SourceConfig(sim, {{"K27305\\IDENTITY_SERVER_4", identity},
                                            {"K27305\\NIMBRA_PWD", stored_password},
                                            {"K27305\\CLIENT_SECRET", stored_secret}}));
    source.StartDate(DateTime::FromParts(2024, 3, 1));
    source.EndDate(DateTime::FromParts(2024, 3, 20));
    std::string token;
    CustomSourceTestPeer::AcquireAccessToken(source, token);
    ASSERT_FALSE(token.empty()) << identity << ": a stored client secret must be revealed for the sign-in";
    tokens.push_back(token);
    // After expiry GetLP gets a 401 and takes a new token, which it writes back into `token`;
    // pushing it again records the renewed one.
    ExpireSimTokens(sim);
    EXPECT_FALSE(CustomSourceTestPeer::Call(source, "GetLP", token).empty());
    tokens.push_back(token);
    EXPECT_FALSE(CustomSourceTestPeer::Call(source, "GetStandardMeasurements", token, kSimLpid).empty());
    EXPECT_FALSE(CustomSourceTestPeer::Call(source, "GetPOV", token).empty());
  }
  // A refused sign-in and its error items.
  CustomSource refused(*SourceConfig(sim, {{"K27305\\NIMBRA_PWD", ProtectSecret("Not the password 1")}}));
  std::string token;
  CustomSourceTestPeer::AcquireAccessToken(refused, token);
  EXPECT_TRUE(token.empty());

  const std::string log = LogSince(mark);
  // These three checks prove the trace was really written at this verbosity, so the absence checks
  // below cannot pass on an empty log.
  ASSERT_NE(log.find("HTTP POST "), std::string::npos) << "the trace must have been written: " << log;
  ASSERT_NE(log.find("Standard Measurement URL: "), std::string::npos) << log;
  ASSERT_NE(log.find("invalid_grant"), std::string::npos) << "the refusal is explained: " << log;
  std::vector<std::string> secrets = {kSimPassword,       "Lab%26Pass",     "Not the password 1",
                                      "Not+the+password", kSimClientSecret, "5C81D2A0",
                                      stored_password,    stored_secret};
  secrets.insert(secrets.end(), tokens.begin(), tokens.end());
  for (const std::string& secret : secrets) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log shows '" << secret << "'";
  }
}

}  // namespace
}  // namespace k27305::testing
