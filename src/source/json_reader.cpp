/*
 * Parses JSON text into JsonValue trees with a recursive-descent Parser that walks one string_view
 * with a byte cursor, pos_, shared by all its methods. ParseRoot hands off to ParseObject or
 * ParseArray, which loop over SkipWhitespace and ParseValue, and ParseValue picks a parser by the
 * value's first character. Every error is thrown as a JsonSyntaxError that already holds its
 * finished message, and JsonReader::parse catches it into its error text. depth_ counts open
 * containers through DepthGuard and is checked against JsonReader::kMaxDepth.
 */
#include "source/json_reader.h"

#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

namespace k27305 {
namespace {

// Internal to this file: parse catches it, so it never reaches callers.
struct JsonSyntaxError {
  std::string message;
};

// True for UTF-8 bytes of the form 10xxxxxx, which continue a multi-byte character; counting only
// the other bytes counts characters.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// 1-based position counted in characters, not bytes, so that it matches what an editor shows.
std::size_t CharacterPosition(std::string_view text, std::size_t byte_offset) {
  // Each lead byte before byte_offset adds one, so offset 0 is position 1, and in "aé!" byte
  // offset 3 (the '!') is position 3.
  std::size_t position = 1;
  for (std::size_t i = 0; i < byte_offset && i < text.size(); ++i) {
    if (!IsContinuationByte(text[i])) ++position;
  }
  return position;
}

// Walks back from the end until `count` lead bytes are passed, so a multi-byte character is never
// cut; shorter text is returned whole.
std::string_view LastCharacters(std::string_view text, std::size_t count) {
  std::size_t start = text.size();
  while (start > 0 && count > 0) {
    --start;
    if (!IsContinuationByte(text[start])) --count;
  }
  return text.substr(start);
}

// Encodes a code point as 1 to 4 UTF-8 bytes, the count chosen by its size; e.g. 0xE9 is below
// 0x800 and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Value 0..15 of a hex digit of either case, -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters that may belong to a number; the run is scanned greedily and from_chars decides
// whether it is valid.
bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Only an object or an array is accepted at the root; text after its closing bracket is not
  // read.
  JsonValue ParseRoot() {
    SkipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == '{') return ParseObject();
    if (pos_ < text_.size() && text_[pos_] == '[') return ParseArray();
    throw JsonSyntaxError{"Invalid JSON"};
  }

 private:
  // The message reads `what at position N : rest`, where rest is all text from the failing offset
  // to the end.
  [[noreturn]] void FailAt(std::string_view what, std::size_t offset) const {
    std::string message(what);
    message += " at position ";
    message += std::to_string(CharacterPosition(text_, offset));
    message += " : ";
    message += text_.substr(offset);
    throw JsonSyntaxError{std::move(message)};
  }

  // Used when the text ends inside a container; it gives no position, only the last 20 characters,
  // so the tail shows what was left open.
  [[noreturn]] void FailMissing(char closer) const {
    std::string message = "Missing '";
    message += closer;
    message += "': ";
    message += LastCharacters(text_, 20);
    throw JsonSyntaxError{std::move(message)};
  }

  void SkipWhitespace() {
    const std::size_t size = text_.size();
    while (pos_ < size) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < size && text_[pos_ + 1] == '/') {
        const auto line_end = text_.find_first_of("\r\n", pos_ + 2);
        pos_ = line_end == std::string_view::npos ? size : line_end;
      } else if (c == '/' && pos_ + 1 < size && text_[pos_ + 1] == '*') {
        const auto comment_end = text_.find("*/", pos_ + 2);
        pos_ = comment_end == std::string_view::npos ? size : comment_end + 2;
      } else {
        return;
      }
    }
  }

  // Counts open containers: construction raises depth_ and fails past kMaxDepth, destruction
  // lowers it on every return path. When the constructor throws, the whole parse ends, so the
  // count is not needed again.
  struct DepthGuard {
    explicit DepthGuard(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > JsonReader::kMaxDepth) parser_.FailAt("Nesting too deep", parser_.pos_);
    }
    ~DepthGuard() { --parser_.depth_; }
    Parser& parser_;
  };

  JsonValue ParseObject() {
    if (text_[pos_] != '{') FailAt("Invalid Object", pos_);
    DepthGuard guard(*this);
    ++pos_;
    JsonObject object;
    // Each round ends a member, ends the object, or skips one comma; since any number of commas is
    // skipped, {"a":1 "b":2} and {,,"a":1} both parse.
    for (;;) {
      SkipWhitespace();
      if (pos_ >= text_.size()) FailMissing('}');
      const char c = text_[pos_];
      if (c == '}') {
        ++pos_;
        return JsonValue(std::move(object));
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      // Keys may be quoted with " or '; bare keys are refused.
      if (c != '"' && c != '\'') FailAt("Invalid Key", pos_);
      std::string key = ParseString();
      SkipWhitespace();
      if (pos_ >= text_.size()) FailMissing('}');
      if (text_[pos_] != ':') FailAt("Invalid Object", pos_);
      ++pos_;
      // A repeated key goes through JsonObject::Add, which keeps the first position and the later
      // value; '}' is named if the text ends before the value.
      object.Add(std::move(key), ParseValue('}'));
    }
  }

  JsonValue ParseArray() {
    if (text_[pos_] != '[') FailAt("Invalid Array", pos_);
    DepthGuard guard(*this);
    ++pos_;
    JsonArray array;
    for (;;) {
      SkipWhitespace();
      if (pos_ >= text_.size()) FailMissing(']');
      const char c = text_[pos_];
      if (c == ']') {
        ++pos_;
        return JsonValue(std::move(array));
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      // Same comma rule as objects: [1 2] and [1,,2] both give two elements.
      array.push_back(ParseValue(']'));
    }
  }

  // closer: the end of the enclosing container, named when the text ends before the value.
  JsonValue ParseValue(char closer) {
    SkipWhitespace();
    if (pos_ >= text_.size()) FailMissing(closer);
    // Any character not matched here, including a '}' or ']' where a value belongs, falls to
    // ParseNumber and fails there as Invalid Number.
    switch (text_[pos_]) {
      case '{':
        return ParseObject();
      case '[':
        return ParseArray();
      case '"':
      case '\'':
        return JsonValue(ParseString());
      case 't':
      case 'f':
        return ParseBoolean();
      case 'n':
        return ParseNull();
      default:
        return ParseNumber();
    }
  }

  // Compares the next word.size() bytes; substr clamps at the end, so a short tail simply does not
  // match.
  bool ConsumeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue ParseBoolean() {
    // Only the exact words are consumed; in "trueish" the following characters are read as the
    // next element and fail there.
    if (ConsumeWord("true")) return JsonValue(true);
    if (ConsumeWord("false")) return JsonValue(false);
    FailAt("Invalid Boolean", pos_);
  }

  JsonValue ParseNull() {
    if (ConsumeWord("null")) return JsonValue();
    FailAt("Invalid null value", pos_);
  }

  JsonValue ParseNumber() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsNumberChar(text_[pos_])) ++pos_;
    // The scanned run is first..last; e.g. "12e" is scanned whole and then rejected, because
    // from_chars stops before the 'e'.
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // from_chars reads no plus sign and is independent of the locale's decimal separator.
    if (first != last && *first == '+' && (last - first == 1 || first[1] != '-')) ++first;
    // A '+' is dropped, so "+5" gives 5, but it is kept before '-', so "+-5" fails; a lone "+"
    // leaves an empty range.
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    // Fails on an empty run, an out-of-range value, or any scanned character from_chars did not
    // use; the reported position is the start of the run.
    if (first == last || result.ec != std::errc() || result.ptr != last) FailAt("Invalid Number", start);
    return JsonValue(value);
  }

  // At the opening quote; ends after the matching quote of the same kind, or at the end of the text.
  std::string ParseString() {
    // quote is the opening character, so a '-quoted string may hold an unescaped " and the
    // reverse.
    const char quote = text_[pos_++];
    std::string out;
    const std::size_t size = text_.size();
    for (;;) {
      // Copies each run up to the next quote or backslash in one append rather than byte by byte.
      std::size_t run_end = pos_;
      while (run_end < size && text_[run_end] != quote && text_[run_end] != '\\') ++run_end;
      out.append(text_.data() + pos_, run_end - pos_);
      pos_ = run_end;
      // An unterminated string returns what was read; the enclosing container then fails as
      // missing its closer.
      if (pos_ >= size) return out;
      if (text_[pos_] == quote) {
        ++pos_;
        return out;
      }
      ++pos_;  // the backslash
      // A backslash as the last character is dropped.
      if (pos_ >= size) return out;
      AppendEscape(out);
    }
  }

  void AppendEscape(std::string& out) {
    const char c = text_[pos_++];
    switch (c) {
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        AppendUnicodeEscape(out);
        return;
      default:
        out += c;  // \" \\ \/ \' and any other character stand for themselves
        return;
    }
  }

  // Reads 4 hex digits at pos_; -1 (nothing consumed) when they are not there.
  long ReadHex4() {
    // pos_ never exceeds size here, so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return -1;
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int digit = HexDigit(text_[pos_ + i]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    pos_ += 4;
    return value;
  }

  void AppendUnicodeEscape(std::string& out) {
    const long unit = ReadHex4();
    // Without four hex digits the escape becomes a plain 'u', and whatever followed is read as
    // ordinary text.
    if (unit < 0) {
      out += 'u';
      return;
    }
    constexpr std::uint32_t kReplacement = 0xFFFD;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const std::size_t saved = pos_;
      if (text_.substr(pos_, 2) == "\\u") {
        pos_ += 2;
        const long low = ReadHex4();
        if (low >= 0xDC00 && low <= 0xDFFF) {
          AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                              (static_cast<std::uint32_t>(low) - 0xDC00));
          return;
        }
      }
      // Otherwise the second escape is put back to be read on its own, and the lone high surrogate
      // becomes U+FFFD.
      pos_ = saved;
      AppendUtf8(out, kReplacement);
      return;
    }
    // A low surrogate without a high one before it also becomes U+FFFD.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
      return;
    }
    AppendUtf8(out, static_cast<std::uint32_t>(unit));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// A fresh Parser per call, so no cursor or depth carries over; the error text is cleared first so
// that it is empty after a success.
std::optional<JsonValue> JsonReader::parse(std::string_view text) {
  error_text_.clear();
  try {
    return Parser(text).ParseRoot();
  } catch (JsonSyntaxError& error) {
    error_text_ = std::move(error.message);
    return std::nullopt;
  }
}

}  // namespace k27305
