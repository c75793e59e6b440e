/*
 * Tests cStringBuilder as a growable buffer whose used length is tracked apart from its capacity,
 * which moves in whole chunks. Edits, searches and minimizing act only on the used part; bytes
 * left behind by a removal stay in the buffer but are never found. Bad positions or sizes raise
 * NumberedError, number 9 for edit ranges and 5 for a zero search start or chunk size, and leave
 * the text unchanged.
 */
#include "util/c_string_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "util/numbered_error.h"

namespace k27305 {
namespace {

TEST(cStringBuilder, GrowsInWholeChunks) {
  cStringBuilder b;
  EXPECT_EQ(b.ChunkSize(), 16384);
  b.Append(std::string(10000, 'x'));
  EXPECT_EQ(b.Length(), 10000);
  // 10000 characters would fit in one chunk of 16384, yet the capacity becomes two chunks.
  EXPECT_EQ(b.Capacity(), 2 * 16384);
  EXPECT_EQ(b.toString(), std::string(10000, 'x'));

  b.Clear();
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Capacity(), 2 * 16384);  // memory kept
}

TEST(cStringBuilder, HeapMinimizeKeepsAtMostOneSpareChunk) {
  cStringBuilder b;
  b.ChunkSize(10);
  // A chunk size of 10 reads back as 20.
  EXPECT_EQ(b.ChunkSize(), 20);
  b.Append(std::string(35, 'a'));
  // 35 characters give four chunks of 20, 80 in all.
  EXPECT_EQ(b.Capacity(), 80);
  b.Remove(5, 30);
  b.HeapMinimize();
  // Five used characters keep one chunk of 20.
  EXPECT_EQ(b.Capacity(), 20);
  EXPECT_EQ(b.toString(), "aaaaa");
}

TEST(cStringBuilder, EditsTheUsedPart) {
  cStringBuilder b;
  b.TheString("world");
  b.Insert(0, "hello ");
  b.AppendNL("!");
  EXPECT_EQ(b.toString(), "hello world!\r\n");
  // Positions start at 0: Remove(5, 6) drops " world".
  b.Remove(5, 6);
  EXPECT_EQ(b.toString(), "hello!\r\n");
  b.Insert(b.Length(), "end");
  EXPECT_EQ(b.toString(), "hello!\r\nend");

  // A piece taken from the builder itself.
  cStringBuilder self;
  self.TheString("abc");
  // The inserted piece views the builder's own buffer; "aabcbc" shows it was read as "abc" before
  // the text moved.
  self.Insert(1, self.View());
  EXPECT_EQ(self.toString(), "aabcbc");
}

TEST(cStringBuilder, FindLooksOnlyAtTheUsedPart) {
  cStringBuilder b;
  b.TheString("hello world abc ABC");
  b.Remove(5, 14);  // "hello"; the rest stays in the buffer
  struct Case {
    const char* text;
    int start;
    CompareMethod compare;
    int expected;
  };
  // Start and result count from 1, with 0 for no match: "lo" is found at 4, "lo " fails because
  // the blank lies past the used length, "o" from 6 starts beyond "hello", an empty text returns
  // the start, and kText ignores case.
  const std::vector<Case> cases = {
      {"world", 1, CompareMethod::kBinary, 0}, {"lo", 1, CompareMethod::kBinary, 4},
      {"lo ", 1, CompareMethod::kBinary, 0},   {"l", 4, CompareMethod::kBinary, 4},
      {"h", 2, CompareMethod::kBinary, 0},     {"HELLO", 1, CompareMethod::kBinary, 0},
      {"HELLO", 1, CompareMethod::kText, 1},   {"", 3, CompareMethod::kBinary, 3},
      {"o", 6, CompareMethod::kBinary, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.Find(c.text, c.start, c.compare), c.expected) << "'" << c.text << "' from " << c.start;
  }
  b.Clear();
  EXPECT_EQ(b.Find("hello"), 0);
}

TEST(cStringBuilder, BadIndexesRaiseNumberedErrorsAndKeepTheText) {
  struct Case {
    const char* name;
    std::function<void(cStringBuilder&)> action;
    int number;
  };
  const std::vector<Case> cases = {
      {"Insert before start", [](cStringBuilder& b) { b.Insert(-1, "x"); }, 9},
      {"Insert beyond length", [](cStringBuilder& b) { b.Insert(6, "x"); }, 9},
      {"Remove beyond length", [](cStringBuilder& b) { b.Remove(3, 3); }, 9},
      {"Remove negative length", [](cStringBuilder& b) { b.Remove(1, -1); }, 9},
      {"Find from zero", [](cStringBuilder& b) { b.Find("a", 0); }, 5},
      {"Chunk of zero", [](cStringBuilder& b) { b.ChunkSize(0); }, 5},
  };
  for (const auto& c : cases) {
    cStringBuilder b;
    b.TheString("hello");
    try {
      c.action(b);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const NumberedError& e) {
      EXPECT_EQ(e.Number(), c.number) << c.name << ": " << e.what();
    }
    EXPECT_EQ(b.toString(), "hello") << c.name;
  }
}

}  // namespace
}  // namespace k27305
