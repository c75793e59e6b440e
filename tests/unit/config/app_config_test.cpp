#include "config/app_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/program_setup.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::UseLog;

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

// A number beyond what the setting can take is named in the log, so the administrator sees why the program
// uses another.
TEST(WholeNumberSetting, ANumberBeyondTheRangeIsLoggedWithTheSetting) {
  constexpr char kKey[] = "TARGET\\RECOVERY\\SECONDS";
  AppConfig().DefineTree(kKey, "10");
  TempFolder folder("k27305-whole-number");
  UseLog(folder.Path(), 0);
  AppConfig().item(kKey, "2.5");
  WholeNumberSetting(kKey);
  AppConfig().item(kKey, "-1e300");
  WholeNumberSetting(kKey);
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    if (entry.is_regular_file()) log += ReadWholeFile(entry.path().string());
  }
  EXPECT_NE(log.find("WARNING : The setting TARGET\\RECOVERY\\SECONDS holds -1e300, beyond the whole numbers it "
                     "can take; -2147483648 is used."),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("holds 2.5"), std::string::npos) << log;
}

}  // namespace
}  // namespace k27305
