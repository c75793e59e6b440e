/*
 * Tests JsonReader, JsonValue, JsonObject and JsonQuote. The cases cover strict JSON and a lenient
 * superset, error texts that say what failed and where, a nesting limit, and member lookup by name
 * and by position. They also cover kind checks and quoting that reads back unchanged. Parsed trees
 * are compared through Dump, which rebuilds compact text, so one string comparison covers a whole
 * tree. Each parse uses a fresh reader, except where a test shows that the next parse on the same
 * reader resets its error text.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "source/json_escape.h"
#include "source/json_reader.h"

namespace k27305 {
namespace {

// Compact text of a parsed tree with member order kept, so a whole tree compares as one string.
std::string Dump(const JsonValue& value) {
  // Recurses by kind. Objects are written in stored member order, so any change in member order
  // shows in the text.
  switch (value.Kind()) {
    case JsonKind::kNull:
      return "null";
    case JsonKind::kBool:
      return value.AsBool() ? "true" : "false";
    case JsonKind::kNumber:
      // Numbers come from ToText, so 1E2 prints as 100 and -1.5e3 as -1500.
      return value.ToText();
    case JsonKind::kString:
      // Strings go through JsonQuote, so the escapes in the expected texts are JsonQuote's, not
      // the input's.
      return JsonQuote(value.AsString());
    case JsonKind::kArray: {
      std::string out = "[";
      // When out.size() > 1 an item already follows the bracket, so a comma goes before every item
      // except the first.
      for (const auto& item : value.AsArray()) out += (out.size() > 1 ? "," : "") + Dump(item);
      return out + "]";
    }
    case JsonKind::kObject: {
      std::string out = "{";
      for (const auto& member : value.AsObject()) {
        out += (out.size() > 1 ? "," : "") + JsonQuote(member.name) + ":" + Dump(member.value);
      }
      return out + "}";
    }
  }
  return "?";
}

TEST(JsonReader, ReadsStrictAndLenientGrammar) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"object", R"({"a":1,"b":"x"})", R"({"a":1,"b":"x"})"},
      {"member order kept", R"({"z":1,"a":2,"m":3})", R"({"z":1,"a":2,"m":3})"},
      {"array", "[1,2,3]", "[1,2,3]"},
      {"empty containers", R"({"o":{},"a":[]})", R"({"o":{},"a":[]})"},
      {"nested", R"([{"a":[{"b":null}]},[[]]])", R"([{"a":[{"b":null}]},[[]]])"},
      {"literals", "[true,false,null]", "[true,false,null]"},
      {"numbers", "[-1.5e3,+2,.5,1E2,0,-0.25,12345678901]", "[-1500,2,0.5,100,0,-0.25,12345678901]"},
      {"pretty-printed with CRLF and tabs", "{\r\n\t\"a\" : 1 ,\r\n  \"b\": [ 2 ,3 ]\r\n}",
       R"({"a":1,"b":[2,3]})"},
      {"single-quoted key and value", "{'a':'b'}", R"({"a":"b"})"},
      {"quote of the other kind inside", R"(['say "hi"',"it's"])", R"(["say \"hi\"","it's"])"},
      {"line comment", "{\"a\":1, // note\n\"b\":2}", R"({"a":1,"b":2})"},
      {"block comment", "[1,/* two,\n three */2]", "[1,2]"},
      {"parentheses are blanks", R"(({"a":(1)}))", R"({"a":1})"},
      {"commas optional and repeatable", R"({,"a":1 "b":2,,})", R"({"a":1,"b":2})"},
      {"leading and trailing commas in array", "[,1,,2,]", "[1,2]"},
      {"simple escapes", R"(["\"\\\/\'\b\f\n\r\t"])", R"(["\"\\/'\b\f\n\r\t"])"},
      {"unicode escape", R"(["\u00b0C","m\u00B3"])", "[\"\xC2\xB0" "C\",\"m\xC2\xB3\"]"},
      {"surrogate pair", R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
      {"lone surrogate", R"(["a\ud800b"])", "[\"a\xEF\xBF\xBD" "b\"]"},
      {"short unicode escape kept as letter", R"(["\u12"])", R"(["u12"])"},
      {"raw UTF-8 passes", "[\"\xC2\xB5g/L\"]", "[\"\xC2\xB5g/L\"]"},
      {"repeated key keeps first place, takes last value", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
  };
  for (const auto& c : cases) {
    JsonReader reader;
    const auto value = reader.parse(c.text);
    ASSERT_TRUE(value.has_value()) << c.name << ": " << reader.ErrorText();
    EXPECT_EQ(Dump(*value), c.expected) << c.name;
    // A successful parse leaves ErrorText empty.
    EXPECT_EQ(reader.ErrorText(), "") << c.name;
  }
}

TEST(JsonReader, ReportsWhatAndWhere) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // 24 two-byte characters make 48 bytes. After the two-character prefix the text has 26
  // characters, and its last 20 start 8 bytes in, hence substr(8).
  const std::string twenty_four_e_acute = [] {
    std::string s;
    for (int i = 0; i < 24; ++i) s += "\xC3\xA9";
    return s;
  }();
  // A root that is not an object or an array is refused as Invalid JSON. Text that ends early
  // names the closer of the innermost open container and shows the last 20 characters: the
  // 31-character key row shows from j on. Other errors give a 1-based character position and the
  // text from there on, so {a:1} reports position 2 and a:1}. A } where an array value belongs is
  // read as a bad number.
  const std::vector<Case> cases = {
      {"empty text", "", "Invalid JSON"},
      {"only blanks", " \r\n\t", "Invalid JSON"},
      {"scalar root", "42", "Invalid JSON"},
      {"string root", R"("a")", "Invalid JSON"},
      {"unterminated object", R"({"a":1)", R"(Missing '}': {"a":1)"},
      {"unterminated object, last 20 characters",
       R"({"abcdefghijklmnopqrstuvwxyz":1)", R"(Missing '}': jklmnopqrstuvwxyz":1)"},
      {"unterminated array", "[1,2", "Missing ']': [1,2"},
      {"text ends before value", R"({"a":)", R"(Missing '}': {"a":)"},
      {"text ends after key", R"({"a")", R"(Missing '}': {"a")"},
      {"unterminated string", R"(["abc)", R"(Missing ']': ["abc)"},
      {"unterminated inner array", R"({"a":[1)", R"(Missing ']': {"a":[1)"},
      {"brace inside an array is no value", R"({"a":[1})", "Invalid Number at position 8 : }"},
      {"last 20 are characters, not bytes", "[\"" + twenty_four_e_acute,
       "Missing ']': " + twenty_four_e_acute.substr(8)},
      {"unquoted key", "{a:1}", "Invalid Key at position 2 : a:1}"},
      {"number as key", R"({"a":1,2:3})", "Invalid Key at position 8 : 2:3}"},
      {"missing colon", R"({"a" 1})", "Invalid Object at position 6 : 1}"},
      {"bad true", R"({"a":tru})", "Invalid Boolean at position 6 : tru}"},
      {"bad false", "[fals]", "Invalid Boolean at position 2 : fals]"},
      {"bad null", R"({"a":nul})", "Invalid null value at position 6 : nul}"},
      {"not a value", "[x]", "Invalid Number at position 2 : x]"},
      {"value is a closing brace", R"({"a":})", "Invalid Number at position 6 : }"},
      {"malformed number", "[1-2]", "Invalid Number at position 2 : 1-2]"},
      {"lone sign", "[-]", "Invalid Number at position 2 : -]"},
      {"number out of range", "[1e999]", "Invalid Number at position 2 : 1e999]"},
      {"position counts characters", "{\"\xC3\xA9\":x}", "Invalid Number at position 6 : x}"},
  };
  // The last row puts x at character 6 although it is byte 7, because positions count characters.
  for (const auto& c : cases) {
    JsonReader reader;
    EXPECT_FALSE(reader.parse(c.text).has_value()) << c.name;
    EXPECT_EQ(reader.ErrorText(), c.error) << c.name;
  }
}

TEST(JsonReader, ErrorTextIsEmptiedByTheNextParse) {
  JsonReader reader;
  EXPECT_FALSE(reader.parse("{").has_value());
  EXPECT_NE(reader.ErrorText(), "");
  EXPECT_TRUE(reader.parse("{}").has_value());
  EXPECT_EQ(reader.ErrorText(), "");
}

TEST(JsonReader, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
  // Builds depth opening brackets followed by as many closing ones.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  JsonReader reader;
  // Exactly kMaxDepth levels still parse.
  EXPECT_TRUE(reader.parse(nested(JsonReader::kMaxDepth)).has_value()) << reader.ErrorText();

  EXPECT_FALSE(reader.parse(nested(JsonReader::kMaxDepth + 1)).has_value());
  // One level more fails at character 513, the first bracket past the limit, which ties this
  // expectation to a limit of 512.
  EXPECT_EQ(reader.ErrorText().substr(0, 33), "Nesting too deep at position 513 ");

  // A million unclosed brackets must fail at the limit rather than by recursing a million levels.
  EXPECT_FALSE(reader.parse(std::string(1'000'000, '[')).has_value());
  EXPECT_EQ(reader.ErrorText().substr(0, 29), "Nesting too deep at position ");

  std::string objects;
  // Nested objects count against the same limit as arrays.
  for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(reader.parse(objects).has_value());
  EXPECT_EQ(reader.ErrorText().substr(0, 29), "Nesting too deep at position ");
}

TEST(JsonObject, MembersByNameAndByPosition) {
  JsonReader reader;
  const auto value = reader.parse(R"([{"id":"m1","lpId":17,"ts":"2024-03-01T10:00:00Z","v":2.5}])");
  ASSERT_TRUE(value.has_value());
  const JsonObject& measurement = value->AsArray().at(0).AsObject();
  ASSERT_EQ(measurement.size(), 4u);
  // IndexOf returns the 0-based position, and At throws out_of_range at index 4, one past the last
  // member.
  EXPECT_EQ(measurement.IndexOf("id"), 0);
  EXPECT_EQ(measurement[1].name, "lpId");
  EXPECT_EQ(measurement[1].value.AsNumber(), 17);
  EXPECT_EQ(measurement.At(2).value.AsString(), "2024-03-01T10:00:00Z");
  EXPECT_THROW(measurement.At(4), std::out_of_range);
  EXPECT_EQ(measurement.Find("v")->AsNumber(), 2.5);
  EXPECT_EQ(measurement.Find("V"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(value->Find("id"), nullptr) << "an array has no members";
  try {
    // Get, unlike Find, throws for a missing member and names it in quotes.
    measurement.Get("missing");
    FAIL() << "no error for a missing member";
  } catch (const JsonTypeError& error) {
    EXPECT_STREQ(error.what(), "JSON object has no member \"missing\"");
  }
}

TEST(JsonObject, LargeObjectsLookUpEveryMember) {
  std::string text = "{";
  // 40 members, each holding its own index, then member3 again with -3.
  for (int i = 0; i < 40; ++i) text += "\"member" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The repeated key replaces the value in place, so size stays 40 and member3 keeps index 3.
  text += "\"member3\":-3}";
  JsonReader reader;
  const auto value = reader.parse(text);
  ASSERT_TRUE(value.has_value());
  JsonObject object = value->AsObject();  // a copy keeps its lookup working
  ASSERT_EQ(object.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    const std::string name = "member" + std::to_string(i);
    ASSERT_NE(object.Find(name), nullptr) << name;
    EXPECT_EQ(object.Find(name)->AsNumber(), i == 3 ? -3 : i) << name;
    EXPECT_EQ(object.IndexOf(name), i) << name;
  }
  EXPECT_EQ(object.Find("member40"), nullptr);
  // A member added to the copy goes at the end, index 40, and is then found by name.
  object.Add("late", JsonValue(std::string("x")));
  EXPECT_EQ(object.IndexOf("late"), 40);
}

TEST(JsonValue, KindMismatchNamesBothKinds) {
  JsonReader reader;
  const auto value = reader.parse(R"({"n":400,"s":"x","b":true,"z":null,"f":0.1})");
  ASSERT_TRUE(value.has_value());
  try {
    value->Find("n")->AsString();
    FAIL() << "no error for a number read as text";
  } catch (const JsonTypeError& error) {
    EXPECT_STREQ(error.what(), "JSON value is number, expected string");
  }
  // ToText turns scalars into text: numbers in shortest form, true as True and null as empty text.
  // An object has no text and throws.
  EXPECT_EQ(value->Find("n")->ToText(), "400");
  EXPECT_EQ(value->Find("f")->ToText(), "0.1");
  EXPECT_EQ(value->Find("b")->ToText(), "True");
  EXPECT_EQ(value->Find("z")->ToText(), "");
  EXPECT_THROW(value->ToText(), JsonTypeError);
}

TEST(JsonQuote, EscapesWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"tab\tnew\nret\r", R"("tab\tnew\nret\r")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f", R"("\u001f")"},
      {"\xC2\xB0/", "\"\xC2\xB0/\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonQuote(c.text), c.expected) << c.text;
    JsonReader reader;
    // Wrapped in an array because the reader refuses a bare string root; parsing the quoted text
    // must give back the original.
    const auto round_trip = reader.parse("[" + JsonQuote(c.text) + "]");
    ASSERT_TRUE(round_trip.has_value()) << c.text;
    EXPECT_EQ(round_trip->AsArray().at(0).AsString(), c.text);
  }
}

}  // namespace
}  // namespace k27305
