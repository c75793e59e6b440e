/*
 * Tests two CustomSource helpers reached through CustomSourceTestPeer. One builds a service
 * address by putting a prefix into the configured host; the other reads the stored password.
 * Address errors throw invalid_argument and damaged passwords throw runtime_error. The tests check
 * that both messages say what is wrong without repeating secret text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "config/secrets.h"
#include "support/custom_source_peer.h"

namespace k27305 {
namespace {

TEST(CustomSourceServiceUrl, PrefixReplacesEverythingBeforeTheFirstDash) {
  struct Case {
    const char* configured;
    const char* prefix;
    const char* expected;
  };
  // Everything in the host before its first dash is replaced by the prefix, while the rest of the
  // host, the port and the path stay. The scheme always becomes https: it is added when missing
  // and replaces http. An empty part before the dash still takes the prefix.
  const std::vector<Case> cases = {
      {"https://acme-nimbra.example.com", "vever", "https://vever-nimbra.example.com"},
      {"https://acme-nimbra.example.com", "vavo", "https://vavo-nimbra.example.com"},
      {"https://acme-nimbra.example.com/portal/", "ffco", "https://ffco-nimbra.example.com/portal/"},
      {"https://my-water-lab-nimbra.example.com", "api", "https://api-water-lab-nimbra.example.com"},
      {"http://acme-nimbra.example.com", "ffse", "https://ffse-nimbra.example.com"},
      {"acme-nimbra.example.com", "ffco", "https://ffco-nimbra.example.com"},
      {"https://acme-nimbra.example.com:8443/a-b", "vever", "https://vever-nimbra.example.com:8443/a-b"},
      {"https://-nimbra.example.com", "api", "https://api-nimbra.example.com"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CustomSourceTestPeer::BuildServiceUrl(c.configured, c.prefix), c.expected)
        << c.configured << " with " << c.prefix;
  }
}

TEST(CustomSourceServiceUrl, AddressWithoutDashInItsHostIsRefusedByName) {
  // None of these hosts has a dash, even where one appears in the path, the query or the user
  // part, so each address must be refused.
  for (const char* configured :
       {"https://nimbra.example.com", "", "https://nimbra.example.com/tenant-a",
        "https://nimbra.example.com?x=a-b", "https://user:pw@nimbra.example.com/a-b"}) {
    try {
      CustomSourceTestPeer::BuildServiceUrl(configured, "vever");
      ADD_FAILURE() << configured << " must be refused";
    } catch (const std::invalid_argument& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find("has no \"-\" in its host name"), std::string::npos) << configured << ": " << text;
      EXPECT_NE(text.find("\"vever\""), std::string::npos) << configured << ": " << text;
      // The message must not echo the password from the address's user part.
      EXPECT_EQ(text.find(":pw@"), std::string::npos) << "a password in the address must not show: " << text;
    }
  }
}

TEST(CustomSourcePassword, StoredFormIsRevealedAndADamagedOneRefused) {
  struct Case {
    const char* name;
    std::string stored;
    std::string plain;
  };
  // Starts from a valid stored form and flips its third-last character between A and B, so the
  // character always changes and decryption must refuse the result.
  std::string damaged = ProtectSecret("a secret");
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  // An empty value, and text not in the stored form, come back unchanged; the stored form of an
  // empty password gives an empty string.
  const std::vector<Case> cases = {
      {"stored password", ProtectSecret("Lab&Pass=1 +x"), "Lab&Pass=1 +x"},
      {"stored empty password", ProtectSecret(""), ""},
      {"no password", "", ""},
      {"plain text written into the file by hand", "plain text", "plain text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CustomSourceTestPeer::DecryptPassword(c.stored), c.plain) << c.name;
  }
  try {
    CustomSourceTestPeer::DecryptPassword(damaged);
    ADD_FAILURE() << "a damaged stored password must be refused";
  } catch (const std::runtime_error& error) {
    // The error names the configuration key but never contains the damaged stored text.
    EXPECT_NE(std::string(error.what()).find("K27305\\NIMBRA_PWD"), std::string::npos) << error.what();
    EXPECT_EQ(std::string(error.what()).find(damaged), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace k27305
