#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace k27305 {

// How many bytes of a buffer that the driver filled hold data, from the length indicator it gave: never
// more than the buffer holds, never negative. `capacity` is the buffer's size in bytes without room for a
// terminator, `unit` the size of one character (1 for binary data). Character data (`terminated`) ends at
// its null character when the driver gives no length (SQL_NO_TOTAL) or a length longer than the buffer;
// binary data then fills the buffer when `full_when_unknown`, and is unknown (nothing) otherwise.
std::optional<std::size_t> FilledBytes(SQLLEN indicator, const void* buffer, std::size_t capacity,
                                       std::size_t unit, bool terminated, bool full_when_unknown);

// One piece of a column read with SQLGetData: the bytes of data in the buffer and whether more follow.
struct DataPiece {
  std::size_t bytes = 0;
  bool more = false;
};
// The piece that a call answered with `ret` and `indicator` left in `buffer` (`capacity` usable bytes):
// more follows only when the driver says the data was cut (SQL_SUCCESS_WITH_INFO with SQL_NO_TOTAL or a
// length beyond the buffer); a length beyond the buffer on SQL_SUCCESS is held to what the buffer holds.
// Nothing when the driver says nothing usable (binary data without a length, a negative length).
std::optional<DataPiece> GetDataPiece(SQLRETURN ret, SQLLEN indicator, const void* buffer,
                                      std::size_t capacity, std::size_t unit, bool terminated);

// A length handed to the driver in a narrower type, checked first: throws std::length_error naming `what`
// (a text, or a function that makes it only when needed) when the driver's type cannot hold it.
template <typename Narrow, typename What>
Narrow CheckedOdbcLength(std::size_t length, const What& what) {
  if (length > static_cast<std::size_t>(std::numeric_limits<Narrow>::max())) {
    std::string name;
    if constexpr (std::is_invocable_v<What>) {
      name = what();
    } else {
      name = std::string(what);
    }
    throw std::length_error(name + " is " + std::to_string(length) + " long, more than the " +
                            std::to_string(std::numeric_limits<Narrow>::max()) + " the ODBC driver can take");
  }
  return static_cast<Narrow>(length);
}

}  // namespace k27305
