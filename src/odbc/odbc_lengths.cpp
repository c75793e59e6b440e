/*
 * Turns the length indicators returned by ODBC calls into byte counts that stay within the buffer
 * and end on a whole character. GetDataPiece builds on FilledBytes to tell SQLGetData loops
 * whether more data follows.
 */
#include "odbc/odbc_lengths.h"

#include <cstring>

namespace k27305 {
namespace {

// Bytes before the first null character of `unit` bytes within the first `capacity` bytes.
std::size_t BytesBeforeTerminator(const void* buffer, std::size_t capacity, std::size_t unit) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  // Only whole units are scanned: with capacity 7 and unit 2, the last byte is ignored and 6 is
  // returned when no terminator is found.
  const std::size_t whole = capacity - capacity % unit;
  for (std::size_t at = 0; at < whole; at += unit) {
    bool all_zero = true;
    for (std::size_t k = 0; k < unit && all_zero; ++k) all_zero = bytes[at + k] == 0;
    if (all_zero) return at;
  }
  return whole;
}

}  // namespace

std::optional<std::size_t> FilledBytes(SQLLEN indicator, const void* buffer, std::size_t capacity,
                                       std::size_t unit, bool terminated, bool full_when_unknown) {
  if (unit == 0) return std::nullopt;
  const bool known = indicator >= 0;
  if (known && static_cast<std::size_t>(indicator) <= capacity) {
    const auto bytes = static_cast<std::size_t>(indicator);
    // A length inside the buffer is rounded down to whole characters, so 7 bytes with unit 2 gives
    // 6.
    return bytes - bytes % unit;
  }
  if (!known && indicator != SQL_NO_TOTAL) return std::nullopt;
  if (terminated) return BytesBeforeTerminator(buffer, capacity, unit);
  // A length beyond the buffer: the buffer is full. No length at all: only the caller knows.
  if (known || full_when_unknown) return capacity - capacity % unit;
  return std::nullopt;
}

std::optional<DataPiece> GetDataPiece(SQLRETURN ret, SQLLEN indicator, const void* buffer,
                                      std::size_t capacity, std::size_t unit, bool terminated) {
  // This is checked before FilledBytes, so a cut piece always counts as a full buffer, even for
  // character data with a terminator.
  const bool cut =
      ret == SQL_SUCCESS_WITH_INFO &&
      (indicator == SQL_NO_TOTAL || (indicator >= 0 && static_cast<std::size_t>(indicator) > capacity));
  if (cut) return DataPiece{capacity - capacity % unit, true};
  const std::optional<std::size_t> bytes = FilledBytes(indicator, buffer, capacity, unit, terminated, false);
  if (!bytes) return std::nullopt;
  return DataPiece{*bytes, false};
}

}  // namespace k27305
