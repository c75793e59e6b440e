/*
 * Checks the three length helpers that sit between what an ODBC driver reports and the program's
 * buffers. GetDataPiece turns the return code and indicator of one SQLGetData call into a byte
 * count and a flag for more pieces. FilledBytes gives the byte count for a plain output buffer.
 * CheckedOdbcLength refuses a size that would not fit the ODBC length type it is narrowed to.
 * Cases are tables run in a loop, and each row is labelled so a failure names its row.
 */
#include "odbc/odbc_lengths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace k27305 {
namespace {

// Whatever length a driver claims, only the bytes that can really be in the buffer are taken: a length on
// SQL_SUCCESS beyond the buffer, SQL_NO_TOTAL on SQL_SUCCESS, a negative length.
TEST(OdbcLengths, AGetDataPieceNeverReachesBeyondWhatTheBufferHolds) {
  // 8 usable bytes of wide text "abc" then a terminator and leftovers of an earlier piece.
  const char16_t text[] = {u'a', u'b', u'c', 0, u'x', u'y', u'z', u'w', 0};
  // Eight bytes with no terminator: without a usable length, nothing inside them marks where the
  // data ends.
  const std::vector<unsigned char> binary = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* name;
    SQLRETURN ret;
    SQLLEN indicator;
    bool terminated;
    std::optional<std::size_t> bytes;  // nothing: an error
    bool more;
  };
  // Worked rows: an odd wide-text length of 5 gives 4, the two whole 2-byte units; a length of
  // 4000 on SQL_SUCCESS gives 6, where the terminator after abc sits; a piece cut with a warning
  // gives the full 16 bytes and sets more.
  const std::vector<Case> cases = {
      {"text read whole", SQL_SUCCESS, 6, true, 6, false},
      {"text cut at the buffer", SQL_SUCCESS_WITH_INFO, 40, true, 16, true},
      {"text cut, total unknown", SQL_SUCCESS_WITH_INFO, SQL_NO_TOTAL, true, 16, true},
      {"text without a length on success ends at its terminator", SQL_SUCCESS, SQL_NO_TOTAL, true, 6, false},
      {"text longer than the buffer on success", SQL_SUCCESS, 4000, true, 6, false},
      {"odd byte count of wide text", SQL_SUCCESS, 5, true, 4, false},
      {"text with a warning that cut nothing", SQL_SUCCESS_WITH_INFO, 4, true, 4, false},
      {"negative length", SQL_SUCCESS, -7, true, std::nullopt, false},
      {"binary read whole", SQL_SUCCESS, 5, false, 5, false},
      {"binary cut at the buffer", SQL_SUCCESS_WITH_INFO, 9000, false, 8, true},
      {"binary cut, total unknown", SQL_SUCCESS_WITH_INFO, SQL_NO_TOTAL, false, 8, true},
      {"binary longer than the buffer on success", SQL_SUCCESS, 9000, false, 8, false},
      {"binary without a length on success", SQL_SUCCESS, SQL_NO_TOTAL, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The text buffer is passed as 16 bytes in 2-byte units and the binary one as 8 bytes in
    // 1-byte units, so 16 and 8 are the most any row can expect.
    const std::optional<DataPiece> piece = c.terminated
                                               ? GetDataPiece(c.ret, c.indicator, text, 16, 2, true)
                                               : GetDataPiece(c.ret, c.indicator, binary.data(), 8, 1, false);
    // A missing piece must match a missing expectation; ASSERT leaves the test here, so the
    // dereferences below never meet an empty optional.
    ASSERT_EQ(piece.has_value(), c.bytes.has_value()) << c.name;
    if (!piece) continue;
    EXPECT_EQ(piece->bytes, *c.bytes) << c.name;
    EXPECT_EQ(piece->more, c.more) << c.name;
  }
}

TEST(OdbcLengths, OutputBuffersAreReadUpToWhatTheyHold) {
  const char16_t text[] = {u'o', u'k', 0, u'x'};
  const unsigned char bytes[] = {9, 8, 7, 6};
  // The text "ok" fills 4 bytes before its terminator: with a length of 4, no total, or 100, the
  // count stops at 4, because a terminator inside the 6 bytes given bounds the text whatever the
  // indicator says.
  EXPECT_EQ(FilledBytes(4, text, 6, 2, true, true), 4u);
  EXPECT_EQ(FilledBytes(SQL_NO_TOTAL, text, 6, 2, true, true), 4u);
  EXPECT_EQ(FilledBytes(100, text, 6, 2, true, true), 4u);
  // Binary has no terminator: with no total or an oversized length the whole 4-byte buffer counts,
  // a smaller length of 2 is taken as it is, and a negative one gives no count.
  EXPECT_EQ(FilledBytes(SQL_NO_TOTAL, bytes, 4, 1, false, true), 4u);
  EXPECT_EQ(FilledBytes(100, bytes, 4, 1, false, true), 4u);
  EXPECT_EQ(FilledBytes(2, bytes, 4, 1, false, true), 2u);
  EXPECT_EQ(FilledBytes(-9, bytes, 4, 1, false, true), std::nullopt);
}

TEST(OdbcLengths, LengthsAreCheckedBeforeTheyAreNarrowed) {
  // 32767 is the largest SQLSMALLINT and passes unchanged; 32768 must throw length_error whose
  // message names what was measured, its size and the limit.
  EXPECT_EQ(CheckedOdbcLength<SQLSMALLINT>(32767, "the connection string"), 32767);
  try {
    CheckedOdbcLength<SQLSMALLINT>(32768, "the connection string");
    FAIL() << "a length beyond SQLSMALLINT was narrowed";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(),
                 "the connection string is 32768 long, more than the 32767 the ODBC driver can take");
  }
  // The name may also come from a callable, here for a 2^31-byte SQL text that overflows
  // SQLINTEGER; 2^31 - 1 is the largest size that still fits.
  EXPECT_THROW(
      CheckedOdbcLength<SQLINTEGER>(std::size_t{1} << 31, [] { return std::string("the SQL text"); }),
      std::length_error);
  EXPECT_EQ(CheckedOdbcLength<SQLINTEGER>((std::size_t{1} << 31) - 1, "x"), 2147483647);
}

}  // namespace
}  // namespace k27305
