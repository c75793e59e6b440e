#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "source/json_value.h"

namespace k27305 {

// Reads the JSON answers of the cloud platform into JsonValue trees, leniently: single-quoted strings and
// keys, "(" and ")" and // and /* */ comments count as white space, commas are optional. One pass over
// the text; strings without escapes are copied in one piece.
//
// The root must be an object or an array. After a failed parse the error text says what was wrong and
// where (1-based character position); it is empty after a successful one.
class JsonReader {
 public:
  // Nesting deeper than this is refused, so that hostile input cannot exhaust the stack.
  static constexpr int kMaxDepth = 512;

  std::optional<JsonValue> parse(std::string_view text);
  const std::string& ErrorText() const { return error_text_; }

 private:
  std::string error_text_;
};

}  // namespace k27305
