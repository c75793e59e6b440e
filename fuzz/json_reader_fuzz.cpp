// The JSON reader on arbitrary bytes: it never crashes, never recurses without end, and a text it accepts
// has a root object or array whose scalars all have a text form.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "source/json_reader.h"

namespace {

using k27305::JsonValue;

// Visits every value, as the import path does when it looks members up.
void Walk(const JsonValue& value, int depth) {
  k27305::fuzzing::Check(depth <= k27305::JsonReader::kMaxDepth + 1, "nesting beyond the reader's limit");
  if (value.IsArray()) {
    for (const JsonValue& item : value.AsArray()) Walk(item, depth + 1);
  } else if (value.IsObject()) {
    for (const auto& member : value.AsObject()) {
      k27305::fuzzing::Check(value.AsObject().Find(member.name) != nullptr,
                             "a member cannot be found by name");
      Walk(member.value, depth + 1);
    }
  } else {
    (void)value.ToText();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  k27305::JsonReader reader;
  const std::optional<JsonValue> parsed = reader.parse(text);
  if (parsed) {
    k27305::fuzzing::Check(reader.ErrorText().empty(), "an accepted text left an error text");
    k27305::fuzzing::Check(parsed->IsObject() || parsed->IsArray(), "the root is neither object nor array");
    Walk(*parsed, 0);
  } else {
    k27305::fuzzing::Check(!reader.ErrorText().empty(), "a refused text left no error text");
  }
  return 0;
}
