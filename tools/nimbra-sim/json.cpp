#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace nimbra_sim {

bool JValue::AsBool() const {
  if (!IsBool()) throw JsonError("expected true or false");
  return std::get<bool>(v_);
}

// A double with no fractional part is accepted, so 3.0 gives 3, while 3.5 throws.
std::int64_t JValue::AsInt() const {
  if (IsInt()) return std::get<std::int64_t>(v_);
  if (IsDouble()) {
    double d = std::get<double>(v_);
    if (std::floor(d) == d) return static_cast<std::int64_t>(d);
  }
  throw JsonError("expected an integer");
}

double JValue::AsDouble() const {
  // Integers widen to double, so a number parsed as 2 still serves where a double is expected.
  if (IsInt()) return static_cast<double>(std::get<std::int64_t>(v_));
  if (IsDouble()) return std::get<double>(v_);
  throw JsonError("expected a number");
}

const std::string& JValue::AsString() const {
  if (!IsString()) throw JsonError("expected a string");
  return std::get<std::string>(v_);
}

const JArray& JValue::AsArray() const {
  if (!IsArray()) throw JsonError("expected an array");
  return *std::get<std::shared_ptr<JArray>>(v_);
}

const JObject& JValue::AsObject() const {
  if (!IsObject()) throw JsonError("expected an object");
  return *std::get<std::shared_ptr<JObject>>(v_);
}

// Linear scan in member order. With duplicate names the first one wins, and a non-object gives
// nullptr instead of throwing.
const JValue* JValue::Find(std::string_view name) const {
  if (!IsObject()) return nullptr;
  for (const auto& [key, value] : AsObject()) {
    if (key == name) return &value;
  }
  return nullptr;
}

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Parses one value and then allows only trailing blanks, so "1 2" fails at the second number.
  JValue Document() {
    JValue v = Value();
    SkipBlanks();
    if (pos_ != text_.size()) Fail("unexpected text after the document");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    int line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw JsonError("JSON error at line " + std::to_string(line) + ", column " +
                    std::to_string(column) + ": " + what);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
  }

  // Skips blanks before looking, so ',', ':' and closing brackets may be surrounded by whitespace.
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  // Matches literally at the current position without skipping blanks, because Value has already
  // skipped them.
  bool Word(std::string_view w) {
    if (text_.substr(pos_, w.size()) == w) {
      pos_ += w.size();
      return true;
    }
    return false;
  }

  JValue Value() {
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("unexpected end of text");
    char c = text_[pos_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') return JValue(String());
    // The literals are tried in turn. A misspelling such as "nul" matches none of them and is not
    // a digit, so it ends in the unexpected-character error.
    if (Word("null")) return JValue();
    if (Word("true")) return JValue(true);
    if (Word("false")) return JValue(false);
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    Fail(std::string("unexpected character '") + c + "'");
  }

  JValue Object() {
    Expect('{');
    JObject obj;
    if (Take('}')) return JValue(std::move(obj));
    do {
      SkipBlanks();
      // Member names must be quoted strings, so a bare name as in {a:1} fails here.
      if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected a member name");
      std::string name = String();
      Expect(':');
      // Members are appended in text order and duplicate names are kept, matching the ordered
      // JObject.
      obj.emplace_back(std::move(name), Value());
    } while (Take(','));
    Expect('}');
    return JValue(std::move(obj));
  }

  JValue Array() {
    Expect('[');
    JArray arr;
    if (Take(']')) return JValue(std::move(arr));
    do {
      arr.push_back(Value());
    } while (Take(','));
    Expect(']');
    return JValue(std::move(arr));
  }

  // Standard UTF-8 encoding chosen by range. For example, U+00E9 becomes the bytes 0xC3 0xA9.
  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Exactly four hex digits are required, and from_chars must consume all four.
  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned v = 0;
    auto r = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, v, 16);
    if (r.ptr != text_.data() + pos_ + 4) Fail("bad \\u escape");
    pos_ += 4;
    return v;
  }

  std::string String() {
    ++pos_;  // opening quote
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && Word("\\u")) {
            unsigned low = Hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail(std::string("bad escape \\") + e);
      }
    }
  }

  JValue Number() {
    size_t start = pos_;
    // Scans greedily over digits and the characters . e E + -, then leaves it to from_chars to
    // judge whether the run is a valid number.
    if (text_[pos_] == '-') ++pos_;
    bool is_double = false;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        is_double = true;
        ++pos_;
      } else {
        break;
      }
    }
    std::string_view num = text_.substr(start, pos_ - start);
    // A run with no '.', exponent or inner sign is tried as int64 first. One too large for int64,
    // such as 9223372036854775808, falls back to double.
    if (!is_double) {
      std::int64_t i = 0;
      auto r = std::from_chars(num.data(), num.data() + num.size(), i);
      if (r.ec == std::errc() && r.ptr == num.data() + num.size()) return JValue(static_cast<long long>(i));
    }
    double d = 0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), d);
    if (r.ec != std::errc() || r.ptr != num.data() + num.size()) {
      // The position is reset so that the error points at the start of the number rather than
      // where the scan stopped.
      pos_ = start;
      Fail("bad number");
    }
    return JValue(d);
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Pretty output ends each line with CR LF and indents two blanks per level.
void NewLine(std::string& out, int indent) {
  out += "\r\n";
  out.append(static_cast<size_t>(indent) * 2, ' ');
}

}  // namespace

JValue ParseJson(std::string_view text) { return Parser(text).Document(); }

std::string FormatNumber(double d) {
  // JSON has no NaN or infinity, so those values are written as null.
  if (!std::isfinite(d)) return "null";
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same double, so 0.1
  // is written as "0.1".
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

void WriteJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c >= 0x80) {
      unsigned cp = c;
      int extra = 0;
      if (c >= 0xF0) {
        cp = c & 0x07;
        extra = 3;
      } else if (c >= 0xE0) {
        cp = c & 0x0F;
        extra = 2;
      } else if (c >= 0xC0) {
        cp = c & 0x1F;
        extra = 1;
      }
      for (int k = 0; k < extra && i + 1 < text.size(); ++k) cp = (cp << 6) | (text[++i] & 0x3F);
      auto unit = [&out](unsigned u) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        out += buf;
      };
      if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
      } else {
        unit(cp);
      }
      continue;
    }
    out += static_cast<char>(c);
  }
  out += '"';
}

void WriteJson(std::string& out, const JValue& value, JsonStyle style, int indent) {
  const bool pretty = style == JsonStyle::kPretty;
  if (value.IsNull()) {
    out += "null";
  } else if (value.IsBool()) {
    out += value.AsBool() ? "true" : "false";
  } else if (value.IsInt()) {
    out += std::to_string(value.AsInt());
  } else if (value.IsDouble()) {
    out += FormatNumber(value.AsDouble());
  } else if (value.IsString()) {
    WriteJsonString(out, value.AsString());
  } else if (value.IsArray()) {
    const JArray& arr = value.AsArray();
    out += '[';
    // Each element gets its own line in pretty style. Empty arrays and objects stay as [] and {}
    // with no line break.
    for (size_t i = 0; i < arr.size(); ++i) {
      if (i) out += ',';
      if (pretty) NewLine(out, indent + 1);
      WriteJson(out, arr[i], style, indent + 1);
    }
    if (pretty && !arr.empty()) NewLine(out, indent);
    out += ']';
  } else {
    const JObject& obj = value.AsObject();
    out += '{';
    for (size_t i = 0; i < obj.size(); ++i) {
      if (i) out += ',';
      if (pretty) NewLine(out, indent + 1);
      WriteJsonString(out, obj[i].first);
      // The blank after the colon appears only in pretty style. For example, {"a":1} in pretty
      // style is "{", CR LF, two blanks, "a": 1, CR LF, "}".
      out += pretty ? ": " : ":";
      WriteJson(out, obj[i].second, style, indent + 1);
    }
    if (pretty && !obj.empty()) NewLine(out, indent);
    out += '}';
  }
}

std::string ToJson(const JValue& value, JsonStyle style) {
  std::string out;
  WriteJson(out, value, style);
  return out;
}

}  // namespace nimbra_sim
