#pragma once
// Splits a fuzzer's bytes into the pieces a harness needs, the same way every run, so that a saved input
// replays exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace k27305::fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return rest_.empty(); }
  std::string_view Rest() const { return rest_; }

  // The next byte, 0 when none is left.
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  // The next `count` bytes, or what is left.
  std::string_view Take(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  // Text up to the next `separator` (which is dropped), or everything left.
  std::string_view Piece(char separator = '\0') {
    const std::size_t end = rest_.find(separator);
    const std::string_view piece = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return piece;
  }

  // `count` pieces; the last ones are empty when the input runs out.
  std::vector<std::string> Pieces(std::size_t count, char separator = '\0') {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < count; ++i) pieces.emplace_back(Piece(separator));
    return pieces;
  }

 private:
  std::string_view rest_;
};

// Stops the fuzzer with a message when a property does not hold, so that the input is kept as a crash.
[[noreturn]] void PropertyFailed(const std::string& what);

inline void Check(bool holds, const std::string& what) {
  if (!holds) PropertyFailed(what);
}

}  // namespace k27305::fuzzing
