#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace k27305 {

class QENguid {
 public:
  // A new random (version 4) GUID as 36 characters: 8-4-4-4-12 upper-case hexadecimal digits, no braces.
  static std::string GetNewGUID();

  // The text form of 16 bytes, after setting the version and variant bits.
  static std::string FormatGUID(std::array<std::uint8_t, 16> bytes);
};

// Fills buffer with random bytes from the operating system; throws std::system_error on failure.
void OsRandomBytes(std::uint8_t* buffer, std::size_t size);

}  // namespace k27305
