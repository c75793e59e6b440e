/*
 * Keeps secret settings and the configuration password out of readable form. Secrets are sealed
 * with SealText under the program key for kStoredSecretKeyPurpose and stored behind a fixed
 * prefix, and RevealSecret tries each key that ProgramCipherKeysToOpen offers. The configuration
 * password is stored as a PBKDF2-SHA256 hash text that carries its own iteration count and salt.
 * VerifyConfigPassword parses that text back and recomputes the hash. IsSecretKey decides from a
 * key path alone which settings get this treatment.
 */
#include "config/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "config/content_cipher.h"
#include "config/program_key.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kSecretPrefix = "K27305-AESGCM1:";
constexpr std::string_view kHashScheme = "pbkdf2-sha256";
constexpr int kHashIterations = 600000;
// Upper bound for a count read back from a stored hash, so that an edited file cannot make one
// verification run an unbounded number of rounds; new hashes use kHashIterations.
constexpr int kMaxHashIterations = 10000000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Nonce and tag of an empty secret.
constexpr size_t kMinSealedBytes = 12 + 16;

// Derives kHashBytes (32) bytes, with the sizes narrowed to int as the OpenSSL call takes them.
// Any failure throws, so a caller never gets a hash that was not derived.
std::string Pbkdf2(std::string_view plain, std::string_view salt, int iterations) {
  std::string hash(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(hash.size()),
                        reinterpret_cast<unsigned char*>(hash.data())) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return hash;
}

struct ParsedHash {
  int iterations = 0;
  std::string salt;
  std::string hash;
};

// Splits "pbkdf2-sha256$600000$<salt>$<hash>". After the scheme and "$", rest is
// "600000$<salt>$<hash>". The count is the text before the first "$" and must parse whole within
// 1..kMaxHashIterations. The salt must decode non-empty and the hash must decode to exactly 32
// bytes; any miss gives nothing.
std::optional<ParsedHash> ParseHash(std::string_view stored) {
  if (!stored.starts_with(kHashScheme) || stored.substr(kHashScheme.size(), 1) != "$") return std::nullopt;
  std::string_view rest = stored.substr(kHashScheme.size() + 1);
  const size_t first = rest.find('$');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = rest.find('$', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  ParsedHash parsed;
  const std::string_view count = rest.substr(0, first);
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), parsed.iterations);
  if (error != std::errc() || end != count.data() + count.size() || parsed.iterations < 1 ||
      parsed.iterations > kMaxHashIterations) {
    return std::nullopt;
  }
  std::optional<std::string> salt = Base64Decode(rest.substr(first + 1, second - first - 1));
  std::optional<std::string> hash = Base64Decode(rest.substr(second + 1));
  if (!salt || salt->empty() || !hash || hash->size() != kHashBytes) return std::nullopt;
  parsed.salt = std::move(*salt);
  parsed.hash = std::move(*hash);
  return parsed;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ; only the length check returns
// early.
bool EqualInConstantTime(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string ProtectSecret(std::string_view plain) {
  return std::string(kSecretPrefix) +
         SealText(ProgramCipherKey(kStoredSecretKeyPurpose), plain, kSecretPrefix);
}

// Several keys may be offered while a key change is unfinished, and the first one that opens the
// payload wins. The prefix is handed to OpenText just as ProtectSecret handed it to SealText, so
// both must pass the same text.
std::optional<std::string> RevealSecret(std::string_view stored) {
  if (!IsProtectedSecret(stored)) return std::nullopt;
  for (const CipherKey& key : ProgramCipherKeysToOpen(kStoredSecretKeyPurpose)) {
    if (std::optional<std::string> plain = OpenText(key, stored.substr(kSecretPrefix.size()), kSecretPrefix))
      return plain;
  }
  return std::nullopt;
}

bool IsProtectedSecret(std::string_view text) {
  if (!text.starts_with(kSecretPrefix)) return false;
  const std::optional<std::string> raw = Base64Decode(text.substr(kSecretPrefix.size()));
  // A payload shorter than a nonce plus a tag cannot be a sealed text, so it is rejected here
  // without trying any key.
  return raw && raw->size() >= kMinSealedBytes;
}

std::string HashConfigPassword(std::string_view plain) {
  std::string salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("no random bytes for a salt");
  }
  return std::string(kHashScheme) + "$" + std::to_string(kHashIterations) + "$" + Base64Encode(salt) + "$" +
         Base64Encode(Pbkdf2(plain, salt, kHashIterations));
}

bool VerifyConfigPassword(std::string_view stored, std::string_view candidate) {
  if (!IsConfigPasswordHash(stored)) return EqualInConstantTime(stored, candidate);
  const std::optional<ParsedHash> parsed = ParseHash(stored);
  if (!parsed) return false;
  return EqualInConstantTime(Pbkdf2(candidate, parsed->salt, parsed->iterations), parsed->hash);
}

bool IsConfigPasswordHash(std::string_view stored) {
  return stored.starts_with(kHashScheme) && stored.substr(kHashScheme.size(), 1) == "$";
}

std::optional<std::string> SecretSettingValue(std::string_view value) {
  if (std::optional<std::string> plain = RevealSecret(value)) return plain;
  // Reaching this point with a well-formed stored form means no offered key opened it; returning
  // nothing keeps the sealed text from being used as a plain value.
  if (IsProtectedSecret(value)) return std::nullopt;
  return std::string(value);
}

bool IsSecretKey(std::string_view path) {
  const size_t last_separator = path.rfind('\\');
  const std::string_view last =
      last_separator == std::string_view::npos ? path : path.substr(last_separator + 1);
  return EndsWithNoCase(last, "PASSWORD") || EndsWithNoCase(last, "PWD") || EndsWithNoCase(last, "SECRET");
}

}  // namespace k27305
