/*
 * Makes random GUID text by filling 16 bytes from the operating system and formatting them with
 * the version and variant bits set.
 */
#include "util/qen_guid.h"

namespace k27305 {

std::string QENguid::GetNewGUID() {
  std::array<std::uint8_t, 16> bytes{};
  OsRandomBytes(bytes.data(), bytes.size());
  return FormatGUID(bytes);
}

std::string QENguid::FormatGUID(std::array<std::uint8_t, 16> bytes) {
  // Byte 6 keeps its low nibble and gets 4 as its high nibble; byte 8 keeps its low six bits and
  // gets binary 10 on top.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits plus 4
    // dashes, the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace k27305
