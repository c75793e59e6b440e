#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// A 256-bit key for AES-256-GCM.
using CipherKey = std::array<unsigned char, 32>;

// Derives a key for one purpose from the key text (HKDF-SHA256), so that the configuration cipher and
// the stored secrets never share a key.
CipherKey DeriveCipherKey(std::string_view key_text, std::string_view purpose);

// AES-256-GCM with a fresh random nonce. The result is base64 text of nonce, cipher text and tag;
// `context` is authenticated with it and must be given again to open it.
std::string SealText(const CipherKey& key, std::string_view plain, std::string_view context);

// The plain text, or nothing when the sealed text is malformed, altered, or sealed under another key or
// context. Whitespace inside the base64 text is ignored.
std::optional<std::string> OpenText(const CipherKey& key, std::string_view sealed, std::string_view context);

std::string Base64Encode(std::string_view bytes);
// Strict standard base64 with padding; whitespace is skipped. Nothing for any other character or length.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace k27305
