#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace k27305 {

class JsonValue;
struct JsonMember;

enum class JsonKind : std::uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

// "null", "boolean", ... for error texts.
std::string_view JsonKindName(JsonKind kind);

// Asking a value for a kind it does not hold (the answer had another shape than expected).
class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using JsonArray = std::vector<JsonValue>;

// A JSON object: members in the order of the text, looked up by name (case-sensitive) or by position.
// A repeated name keeps its first position and takes the later value.
class JsonObject {
 public:
  JsonObject();
  JsonObject(const JsonObject& other);
  JsonObject(JsonObject&& other) noexcept;
  JsonObject& operator=(const JsonObject& other);
  JsonObject& operator=(JsonObject&& other) noexcept;
  ~JsonObject();

  std::size_t size() const;
  bool empty() const;
  // Position 0 is the first member of the text.
  const JsonMember& operator[](std::size_t position) const;
  // Throws std::out_of_range naming the position.
  const JsonMember& At(std::size_t position) const;
  std::vector<JsonMember>::const_iterator begin() const;
  std::vector<JsonMember>::const_iterator end() const;

  // nullptr when there is no member of that name.
  const JsonValue* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // Throws JsonTypeError naming the missing member.
  const JsonValue& Get(std::string_view name) const;
  // -1 when absent.
  std::ptrdiff_t IndexOf(std::string_view name) const;

  void Add(std::string name, JsonValue value);

 private:
  static constexpr std::size_t kIndexFrom = 16;  // below this a linear scan is faster than hashing
  void BuildIndex();

  std::vector<JsonMember> members_;
  // Name -> position, built only for large objects.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using Index = std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>;
  std::unique_ptr<Index> index_;
};

// One parsed value: null, boolean, number, string, array or object.
class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(bool value) : data_(value) {}
  explicit JsonValue(double value) : data_(value) {}
  explicit JsonValue(std::string value) : data_(std::move(value)) {}
  explicit JsonValue(JsonArray value) : data_(std::move(value)) {}
  explicit JsonValue(JsonObject value) : data_(std::move(value)) {}

  JsonKind Kind() const { return static_cast<JsonKind>(data_.index()); }
  bool IsNull() const { return Kind() == JsonKind::kNull; }
  bool IsBool() const { return Kind() == JsonKind::kBool; }
  bool IsNumber() const { return Kind() == JsonKind::kNumber; }
  bool IsString() const { return Kind() == JsonKind::kString; }
  bool IsArray() const { return Kind() == JsonKind::kArray; }
  bool IsObject() const { return Kind() == JsonKind::kObject; }

  // Each throws JsonTypeError naming the expected and the actual kind.
  bool AsBool() const;
  double AsNumber() const;
  const std::string& AsString() const;
  const JsonArray& AsArray() const;
  const JsonObject& AsObject() const;

  // Member lookup on an object; nullptr when this is no object or has no such member.
  const JsonValue* Find(std::string_view name) const;

  // A scalar as text: strings as they are, numbers in their shortest plain round-trip form, "True"/"False",
  // null as an empty text. Throws JsonTypeError for arrays and objects.
  std::string ToText() const;

 private:
  std::variant<std::monostate, bool, double, std::string, JsonArray, JsonObject> data_;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

}  // namespace k27305
