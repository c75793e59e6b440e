/*
 * Seals and opens texts with AES-256-GCM through OpenSSL. Keys come from HKDF-SHA256 over a key
 * text and a purpose, and a sealed text is base64 of nonce, ciphertext and tag. The caller's
 * context string is bound as authenticated data, so opening needs the same key, purpose and
 * context.
 */
#include "config/content_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace k27305 {
namespace {

// The sealed layout is nonce, ciphertext, tag, so anything shorter than 28 raw bytes cannot be a
// sealed text.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

CipherContext NewCipherContext() {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) throw std::runtime_error("cannot create a cipher context");
  return context;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

// Runs HKDF with SHA-256 and no salt, using purpose as the info, so one key text yields a
// different key per purpose. Any failure, or an output of the wrong length, throws.
CipherKey DeriveCipherKey(std::string_view key_text, std::string_view purpose) {
  KeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
  CipherKey key{};
  size_t length = key.size();
  // HKDF refuses an empty secret; the key text is never empty in practice, but a derived key must exist.
  const std::string secret = key_text.empty() ? std::string(1, '\0') : std::string(key_text);
  if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(context.get(), Bytes(secret), static_cast<int>(secret.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(context.get(), Bytes(purpose), static_cast<int>(purpose.size())) <= 0 ||
      EVP_PKEY_derive(context.get(), key.data(), &length) <= 0 || length != key.size()) {
    throw std::runtime_error("cannot derive a cipher key");
  }
  return key;
}

// GCM output is as long as its input, so the buffer is nonce + plain + tag: 5 plain bytes give 33
// raw bytes and 44 base64 characters. A fresh random nonce per call makes two seals of the same
// text differ.
std::string SealText(const CipherKey& key, std::string_view plain, std::string_view context) {
  std::string sealed(kNonceBytes + plain.size() + kTagBytes, '\0');
  unsigned char* nonce = Bytes(sealed);
  unsigned char* body = nonce + kNonceBytes;
  if (RAND_bytes(nonce, kNonceBytes) != 1) throw std::runtime_error("no random bytes for a nonce");
  CipherContext cipher = NewCipherContext();
  int length = 0;
  int final_length = 0;
  // The cipher and nonce length are set before the key and nonce. The update with a null output
  // buffer feeds context as authenticated data, and the tag is written right after the ciphertext,
  // at body + plain.size().
  if (EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(cipher.get(), nullptr, &length, Bytes(context), static_cast<int>(context.size())) !=
          1 ||
      EVP_EncryptUpdate(cipher.get(), body, &length, Bytes(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(cipher.get(), body + length, &final_length) != 1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, body + plain.size()) != 1) {
    throw std::runtime_error("AES-256-GCM encryption failed");
  }
  return Base64Encode(sealed);
}

// Reverses SealText. Bad base64, a too-short text, a wrong key or context, or any changed byte all
// give nullopt rather than an exception, though failing to create a cipher context still throws.
std::optional<std::string> OpenText(const CipherKey& key, std::string_view sealed, std::string_view context) {
  const std::optional<std::string> raw = Base64Decode(sealed);
  if (!raw || raw->size() < static_cast<size_t>(kNonceBytes + kTagBytes)) return std::nullopt;
  const size_t body_size = raw->size() - kNonceBytes - kTagBytes;
  const std::string_view nonce(raw->data(), kNonceBytes);
  const std::string_view body(raw->data() + kNonceBytes, body_size);
  std::string tag(raw->substr(kNonceBytes + body_size));
  std::string plain(body_size, '\0');
  CipherContext cipher = NewCipherContext();
  int length = 0;
  int final_length = 0;
  // The expected tag must be set before DecryptFinal, which is where the check happens.
  if (EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, key.data(), Bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(cipher.get(), nullptr, &length, Bytes(context), static_cast<int>(context.size())) !=
          1 ||
      EVP_DecryptUpdate(cipher.get(), Bytes(plain), &length, Bytes(body), static_cast<int>(body.size())) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, Bytes(tag)) != 1 ||
      EVP_DecryptFinal_ex(cipher.get(), Bytes(plain) + length, &final_length) != 1) {
    // Decrypted bytes were already written to plain before the tag check failed, so they are
    // wiped.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

std::string Base64Encode(std::string_view bytes) {
  // EVP_EncodeBlock writes 4 characters per 3-byte group plus a terminating NUL, hence the extra
  // byte. 5 bytes need 8 + 1, and the string is then cut to the returned 8.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(Bytes(text), Bytes(bytes), static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Whitespace is dropped first. The rest must be groups of four, with at most two '=' at the end
// and only alphabet characters before them, so an '=' in the middle fails.
std::optional<std::string> Base64Decode(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (!IsBase64Space(c)) compact.push_back(c);
  }
  if (compact.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i + padding < compact.size(); ++i) {
    if (!IsBase64Char(compact[i])) return std::nullopt;
  }
  std::string bytes(compact.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(Bytes(bytes), Bytes(compact), static_cast<int>(compact.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts a padded group as a full 3 bytes, so the padding is subtracted: a final
  // group ending in "==" yields 1 byte, not 3.
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

}  // namespace k27305
