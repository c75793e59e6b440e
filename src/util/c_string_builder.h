#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// How Find compares: byte for byte, or ignoring the case of ASCII letters.
enum class CompareMethod { kBinary, kText };

// Text buffer that grows in whole chunks and keeps its memory across Clear, so that building long texts
// piece by piece does not allocate per piece. A character is one byte of UTF-8 text; the allocation is
// accounted in bytes at two per character (Capacity, ChunkSize). Indexes are 0-based except in Find.
class cStringBuilder {
 public:
  cStringBuilder() = default;

  int Length() const { return length_; }
  // Allocated bytes (two per character).
  int Capacity() const { return static_cast<int>(buffer_.size()) * 2; }
  // Growth step in bytes.
  int ChunkSize() const { return chunk_bytes_; }
  // Sets the growth step in characters (stored as twice that in bytes); error 5 unless positive.
  void ChunkSize(int characters);

  std::string toString() const { return buffer_.substr(0, static_cast<std::size_t>(length_)); }
  std::string_view View() const {
    return std::string_view(buffer_).substr(0, static_cast<std::size_t>(length_));
  }
  void TheString(std::string_view s);
  void Clear() { length_ = 0; }

  void AppendNL(std::string_view s);
  void Append(std::string_view s);
  void AppendByVal(std::string_view s) { Append(s); }
  // Error 9 when index is negative or beyond Length.
  void Insert(int index, std::string_view s);
  void InsertByVal(int index, std::string_view s) { Insert(index, s); }
  // Error 9 when the range leaves the used part.
  void Remove(int index, int length);

  // 1-based position of s at or after the 1-based start, or 0 when not found within the used part.
  // Error 5 when start is below 1.
  int Find(std::string_view s, int start = 1, CompareMethod compare = CompareMethod::kBinary) const;

  // Gives back whole chunks while more than one chunk lies unused.
  void HeapMinimize();

 private:
  void Reserve(long long characters);

  std::string buffer_;  // size() = allocated characters; only the first length_ are used
  int length_ = 0;
  int chunk_bytes_ = 16384;
};

}  // namespace k27305
