#pragma once
// Small JSON value, parser and writer used by the cloud stand-in only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nimbra_sim {

class JValue;
using JArray = std::vector<JValue>;
// Members keep their order: the platform's answers are read by position as well as by name.
using JObject = std::vector<std::pair<std::string, JValue>>;

class JValue {
 public:
  JValue() = default;
  JValue(std::nullptr_t) {}
  JValue(bool b) : v_(b) {}
  JValue(int i) : v_(static_cast<std::int64_t>(i)) {}
  JValue(long i) : v_(static_cast<std::int64_t>(i)) {}
  JValue(long long i) : v_(static_cast<std::int64_t>(i)) {}
  JValue(double d) : v_(d) {}
  JValue(const char* s) : v_(std::string(s)) {}
  JValue(std::string s) : v_(std::move(s)) {}
  JValue(JArray a) : v_(std::make_shared<JArray>(std::move(a))) {}
  JValue(JObject o) : v_(std::make_shared<JObject>(std::move(o))) {}

  bool IsNull() const { return v_.index() == 0; }
  bool IsBool() const { return v_.index() == 1; }
  bool IsInt() const { return v_.index() == 2; }
  bool IsDouble() const { return v_.index() == 3; }
  bool IsNumber() const { return IsInt() || IsDouble(); }
  bool IsString() const { return v_.index() == 4; }
  bool IsArray() const { return v_.index() == 5; }
  bool IsObject() const { return v_.index() == 6; }

  bool AsBool() const;
  std::int64_t AsInt() const;
  double AsDouble() const;
  const std::string& AsString() const;
  const JArray& AsArray() const;
  const JObject& AsObject() const;

  // Member by exact name, or nullptr.
  const JValue* Find(std::string_view name) const;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<JArray>,
               std::shared_ptr<JObject>>
      v_;
};

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a whole document; throws JsonError naming the line and column of the fault.
JValue ParseJson(std::string_view text);

enum class JsonStyle { kCompact, kPretty };

// Pretty output indents by two blanks and ends lines with CR LF, as the platform's answers do.
void WriteJson(std::string& out, const JValue& value, JsonStyle style, int indent = 0);
std::string ToJson(const JValue& value, JsonStyle style);
// Appends a quoted string; characters outside ASCII are written as \uXXXX escapes.
void WriteJsonString(std::string& out, std::string_view text);
std::string FormatNumber(double d);

}  // namespace nimbra_sim
