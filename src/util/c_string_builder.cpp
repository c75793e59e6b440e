/*
 * Implements a text buffer whose string is sized to the allocated characters, of which only the
 * first `length_` are in use. Reserve grows that string in whole chunks. Append, Insert and Remove
 * copy bytes inside it without ever shrinking it; only HeapMinimize gives memory back. Errors are
 * thrown as NumberedError with code 5 for a bad argument, 7 for a text too long and 9 for an index
 * out of range.
 */
#include "util/c_string_builder.h"

#include <algorithm>
#include <limits>

#include "util/numbered_error.h"

namespace k27305 {
namespace {

// A `length` of -1, which Insert passes, leaves out the "for N characters" part of the message.
[[noreturn]] void ThrowBadIndex(const char* operation, long long index, long long length, int used) {
  throw NumberedError(
      9, std::string("Subscript out of range: ") + operation + " at index " + std::to_string(index) +
             (length >= 0 ? " for " + std::to_string(length) + " characters" : std::string()) +
             " of a text of " + std::to_string(used) + " characters");
}

// Only a to z are folded, so bytes of multi-byte UTF-8 characters always compare exactly.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void cStringBuilder::ChunkSize(int characters) {
  // The upper limit keeps `characters * 2` inside an int.
  if (characters <= 0 || characters > std::numeric_limits<int>::max() / 2) {
    throw NumberedError(5,
                        "Invalid procedure call or argument: chunk size must be a positive number of "
                        "characters, not " +
                            std::to_string(characters));
  }
  chunk_bytes_ = characters * 2;
}

void cStringBuilder::Reserve(long long characters) {
  const long long chunk_chars = chunk_bytes_ / 2;
  long long allocated = static_cast<long long>(buffer_.size());
  if (characters <= allocated) return;
  // The shortfall is rounded up to whole chunks. With the default step of 8192 characters, an
  // empty buffer that needs 10000 grows to 16384.
  allocated += (characters - allocated + chunk_chars - 1) / chunk_chars * chunk_chars;
  // The limit keeps Capacity, which is twice the size, inside an int, and keeps every `length_`
  // that follows it inside an int as well.
  if (allocated > std::numeric_limits<int>::max() / 2) {
    throw NumberedError(7,
                        "Out of memory: a text of " + std::to_string(characters) + " characters is too long");
  }
  buffer_.resize(static_cast<std::size_t>(allocated));
}

void cStringBuilder::TheString(std::string_view s) {
  // Only the used length is reset, so the allocation is reused.
  length_ = 0;
  Append(s);
}

void cStringBuilder::AppendNL(std::string_view s) {
  Append(s);
  Append("\r\n");
}

void cStringBuilder::Append(std::string_view s) {
  Reserve(static_cast<long long>(length_) + static_cast<long long>(s.size()));
  std::copy(s.begin(), s.end(), buffer_.begin() + length_);
  length_ += static_cast<int>(s.size());
}

void cStringBuilder::Insert(int index, std::string_view s) {
  if (index < 0 || index > length_) ThrowBadIndex("Insert", index, -1, length_);
  Reserve(static_cast<long long>(length_) + static_cast<long long>(s.size()));
  // s may point into our own buffer; take a copy before moving the tail.
  const std::string piece(s);
  const auto at = buffer_.begin() + index;
  // The tail moves right by the size of the piece. Inserting "XY" at 1 into "abc" gives "aXYbc".
  std::copy_backward(at, buffer_.begin() + length_,
                     buffer_.begin() + length_ + static_cast<long>(piece.size()));
  std::copy(piece.begin(), piece.end(), at);
  length_ += static_cast<int>(piece.size());
}

void cStringBuilder::Remove(int index, int length) {
  if (index < 0 || length < 0 || static_cast<long long>(index) + length > length_) {
    ThrowBadIndex("Remove", index, length, length_);
  }
  // The tail moves left over the removed range, and the allocation stays the same.
  std::copy(buffer_.begin() + index + length, buffer_.begin() + length_, buffer_.begin() + index);
  length_ -= length;
}

int cStringBuilder::Find(std::string_view s, int start, CompareMethod compare) const {
  if (start < 1) {
    throw NumberedError(
        5, "Invalid procedure call or argument: Find start must be 1 or more, not " + std::to_string(start));
  }
  const std::string_view used = View();
  // A start past the end returns 0 before any search is made.
  if (start > length_) return 0;
  if (s.empty()) return start;
  const auto from = used.begin() + (start - 1);
  // With kText, Find("C", 4) on "abcabc" matches at index 5 and returns 6.
  const auto found = compare == CompareMethod::kBinary
                         ? std::search(from, used.end(), s.begin(), s.end())
                         : std::search(from, used.end(), s.begin(), s.end(),
                                       [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
  return found == used.end() ? 0 : static_cast<int>(found - used.begin()) + 1;
}

void cStringBuilder::HeapMinimize() {
  const long long chunk_chars = chunk_bytes_ / 2;
  long long allocated = static_cast<long long>(buffer_.size());
  while (allocated - length_ > chunk_chars) allocated -= chunk_chars;
  if (allocated == static_cast<long long>(buffer_.size())) return;
  buffer_.resize(static_cast<std::size_t>(allocated));
  // shrink_to_fit is only a request to the library.
  buffer_.shrink_to_fit();
}

}  // namespace k27305
