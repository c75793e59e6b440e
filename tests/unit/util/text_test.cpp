/*
 * Checks the ASCII-only text helpers: trimming by a given set of blank characters, case changes,
 * case-insensitive compare, find and suffix tests, and the plain-identifier check.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k27305 {
namespace {

TEST(Text, TrimsOnlyTheGivenBlanksAtEitherEnd) {
  struct Case {
    std::string text;
    std::string blanks;
    std::string trimmed;
  };
  // kBlanks covers space, tab, CR and LF, while kSpaceOrTab leaves CR and LF in place; blanks
  // inside the text stay.
  const std::vector<Case> cases = {
      {"  a b \t\r\n", std::string(kBlanks), "a b"},
      {" \t\r\n", std::string(kBlanks), ""},
      {"", std::string(kBlanks), ""},
      {"\tvalue\r\n", std::string(kSpaceOrTab), "value\r\n"},
      {" \tpadded ", " ", "\tpadded"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trimmed(c.text, c.blanks), c.trimmed) << '"' << c.text << '"';
    // Trimmed and TrimmedView must give the same text for each case.
    EXPECT_EQ(TrimmedView(c.text, c.blanks), c.trimmed) << '"' << c.text << '"';
  }
}

// Keys hold UTF-8 (plant and location names): only ASCII letters may change, whatever the locale.
TEST(Text, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperAscii("Ölbach-see 1b_\xC3\xA9"), "ÖLBACH-SEE 1B_\xC3\xA9");
  EXPECT_EQ(LowerAscii("Content-TYPE: Ä"), "content-type: Ä");
  // TrimmedUpper trims blanks, including CR and LF, and upper-cases only ASCII letters.
  EXPECT_EQ(TrimmedUpper(" \tplant 1\\loc 1.1 \r\n"), "PLANT 1\\LOC 1.1");
}

TEST(Text, ComparesAndFindsIgnoringCase) {
  EXPECT_TRUE(EqualsNoCase("Content-Type", "content-type"));
  EXPECT_FALSE(EqualsNoCase("Content-Type", "Content-Typ"));
  EXPECT_FALSE(EqualsNoCase("\xC3\xA9", "\xC3\x89"));  // é and É differ outside ASCII
  EXPECT_EQ(FindNoCase("out_{YYYY}{mm}.csv", "{yyyy}"), 4u);
  EXPECT_EQ(FindNoCase("out.csv", "{yyyy}"), std::string::npos);
  EXPECT_TRUE(EndsWithNoCase("NIMBRA_Pwd", "PWD"));
  // A suffix longer than the text gives false.
  EXPECT_FALSE(EndsWithNoCase("PWD", "NIMBRA_PWD"));
}

TEST(Text, PlainIdentifiersHoldLettersDigitsAndUnderscoreOnly) {
  EXPECT_TRUE(IsPlainIdentifier("SAMPLE_NO2"));
  // Empty names, spaces, punctuation, quotes and non-ASCII bytes are all refused.
  for (const char* name : {"", "a b", "x;drop", "col-1", "na\xC3\xAFve", "\"Q\""}) {
    EXPECT_FALSE(IsPlainIdentifier(name)) << name;
  }
}

}  // namespace
}  // namespace k27305
