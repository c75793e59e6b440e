#include "config/secrets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/program_key.h"
#include "config_test_folder.h"

namespace k27305 {
namespace {

using testing::ConfigTestFolder;

TEST(StoredSecret, RoundTripsAndNeverShowsThePlainText) {
  ConfigTestFolder folder;
  const std::vector<std::string> secrets = {"", "s3cret!", "pässwörd ✓", std::string("nul\0inside", 10),
                                            std::string(5000, 'x')};
  for (const std::string& plain : secrets) {
    const std::string stored = ProtectSecret(plain);
    EXPECT_TRUE(IsProtectedSecret(stored)) << stored;
    if (plain.size() > 3) {
      EXPECT_EQ(stored.find(plain), std::string::npos) << plain;
    }
    const std::optional<std::string> revealed = RevealSecret(stored);
    ASSERT_TRUE(revealed.has_value()) << "secret of " << plain.size() << " bytes";
    EXPECT_EQ(*revealed, plain);
  }
  EXPECT_NE(ProtectSecret("same"), ProtectSecret("same")) << "each stored form needs its own nonce";
}

TEST(StoredSecret, AlteredOrForeignTextIsNotRevealed) {
  ConfigTestFolder folder;
  const std::string stored = ProtectSecret("database password");
  const std::string prefix = stored.substr(0, stored.find(':') + 1);
  std::string flipped = stored;
  flipped[prefix.size() + 20] = flipped[prefix.size() + 20] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string text;
    bool looks_protected;
  };
  const std::vector<Case> cases = {
      {"one payload character changed", flipped, true},
      {"tag cut off", stored.substr(0, stored.size() - 8), true},
      {"payload only", stored.substr(prefix.size()), false},
      {"plain password", "database password", false},
      {"prefix with non-base64", prefix + "not base64!!", false},
      {"prefix with too little", prefix + "QUJD", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProtectedSecret(c.text), c.looks_protected) << c.name;
    EXPECT_FALSE(RevealSecret(c.text).has_value()) << c.name;
  }
}

TEST(StoredSecret, OnlyTheProgramKeyThatProtectedItRevealsIt) {
  ConfigTestFolder folder;
  const std::string under_default = ProtectSecret("pw");

  ConfigTestFolder::WriteFile(CipherKeyFilePath(), "site key from the key file\n");
  EXPECT_EQ(CurrentCipherKeySource(), CipherKeySource::kKeyFile);
  EXPECT_FALSE(RevealSecret(under_default).has_value());
  const std::string under_file_key = ProtectSecret("pw");
  EXPECT_EQ(RevealSecret(under_file_key), "pw");

  ::setenv(kCipherKeyEnvironmentVariable, "site key from the environment", 1);
  EXPECT_EQ(CurrentCipherKeySource(), CipherKeySource::kEnvironment);
  EXPECT_FALSE(RevealSecret(under_file_key).has_value());
  ::setenv(kCipherKeyEnvironmentVariable, "site key from the key file", 1);
  EXPECT_EQ(RevealSecret(under_file_key), "pw") << "the same key text from either place is the same key";
}

TEST(StoredSecret, UnusableKeyFileIsReportedByName) {
  ConfigTestFolder folder;
  ConfigTestFolder::WriteFile(CipherKeyFilePath(), "\n");
  try {
    ProtectSecret("pw");
    FAIL() << "an empty key file must not fall back to another key";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(CipherKeyFilePath()), std::string::npos) << error.what();
  }
}

TEST(ConfigPasswordHash, VerifiesOnlyTheRightPassword) {
  const std::string stored = HashConfigPassword("58203");
  EXPECT_TRUE(IsConfigPasswordHash(stored));
  EXPECT_EQ(stored.find("58203"), std::string::npos);
  EXPECT_NE(HashConfigPassword("58203"), stored) << "salted";
  EXPECT_TRUE(VerifyConfigPassword(stored, "58203"));
  EXPECT_FALSE(VerifyConfigPassword(stored, "58204"));
  EXPECT_FALSE(VerifyConfigPassword(stored, ""));
}

TEST(ConfigPasswordHash, PlainOlderValueIsComparedExactlyAndDamagedHashNeverMatches) {
  struct Case {
    const char* stored;
    const char* candidate;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"Secret1", "Secret1", true},
      {"Secret1", "secret1", false},
      {"Secret1", "Secret1 ", false},
      {"", "", true},
      {"pbkdf2-sha256$600000$c2FsdA==$", "", false},
      {"pbkdf2-sha256$abc$c2FsdA==$AAAA", "pbkdf2-sha256$abc$c2FsdA==$AAAA", false},
      {"pbkdf2-sha256$", "pbkdf2-sha256$", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerifyConfigPassword(c.stored, c.candidate), c.matches) << c.stored << " / " << c.candidate;
  }
  EXPECT_FALSE(IsConfigPasswordHash("Secret1"));
  EXPECT_TRUE(IsConfigPasswordHash("pbkdf2-sha256$abc$c2FsdA==$AAAA"))
      << "a damaged hash is no plain password";
}

TEST(SecretKeys, AreRecognisedByTheirLastComponent) {
  struct Case {
    const char* key;
    bool secret;
  };
  const std::vector<Case> cases = {
      {"OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD", true},
      {"K27305\\NIMBRA_PWD", true},
      {"CSV\\CSV_EXP_PWD", true},
      {"k27305\\client_secret", true},
      {"OPTIONS\\PASSWORD_PROTECT_CONFIG", false},
      {"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", false},
      {"K27305\\NIMBRA_USERNAME", false},
      {"PWD\\USER", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretKey(c.key), c.secret) << c.key;
}

}  // namespace
}  // namespace k27305
