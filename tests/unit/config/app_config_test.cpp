#include "config/app_config.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace k27305 {
namespace {

// A whole-number setting may hold any text a user typed: a number beyond the range of int is held at its
// bound instead of being converted with undefined behaviour (retry counts and waits read it).
TEST(WholeNumberSetting, ReadsTheWholePartWithinTheRangeOfInt) {
  constexpr char kKey[] = "TARGET\\RECOVERY\\ATTEMPTS";
  AppConfig().DefineTree(kKey, "6");
  struct Case {
    const char* text;
    int expected;
  };
  const std::vector<Case> cases = {
      {"6", 6},
      {"2.5", 2},
      {"-2.5", -2},
      {"", 0},
      {"many", 0},
      {"1e300", std::numeric_limits<int>::max()},
      {"-1e300", std::numeric_limits<int>::min()},
      {"2147483648", std::numeric_limits<int>::max()},
      {"-2147483649", std::numeric_limits<int>::min()},
      {"2147483647", std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    AppConfig().item(kKey, c.text);
    EXPECT_EQ(WholeNumberSetting(kKey), c.expected) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace k27305
