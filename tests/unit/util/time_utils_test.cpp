/*
 * Checks local-time handling against real zone rules: UTC offsets including skipped and repeated
 * local times, conversions in both directions, the current offset, Unix seconds, and ServerNow
 * with a server offset set. Zone-based tests switch zones with ScopedZone and need the system
 * tzdata files, which the fixture verifies first.
 */
#include "util/time_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_zone.h"

namespace k27305 {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0) { return DateTime::FromParts(y, mo, d, h, mi); }

class TimeUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "Asia/Tokyo"}) {
      // Fails early with a clear message when tzdata lacks a zone, rather than letting the offset
      // checks fail in a confusing way.
      ASSERT_TRUE(std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone))
          << "time-zone database (tzdata) lacks " << zone;
    }
  }
};

TEST_F(TimeUtilsTest, OffsetsFollowTheZoneRulesIncludingSkippedAndRepeatedTimes) {
  struct Case {
    const char* zone;
    DateTime local;
    std::int64_t offset;
    const char* what;
  };
  // A local time the clock skips, such as Berlin 02:30 on 26 March, takes the offset in force
  // before the change; a repeated time takes the earlier, summer offset. Sydney's seasons are
  // reversed, so April repeats an hour and October skips one.
  const std::vector<Case> cases = {
      {"Europe/Berlin", At(2023, 1, 15, 12), 3600, "winter"},
      {"Europe/Berlin", At(2023, 3, 20, 12), 3600, "March before the last Sunday"},
      {"Europe/Berlin", At(2023, 7, 15, 12), 7200, "summer"},
      {"Europe/Berlin", At(2023, 3, 26, 1, 59), 3600, "just before clocks go forward"},
      {"Europe/Berlin", At(2023, 3, 26, 2, 30), 3600, "skipped time takes the offset before the change"},
      {"Europe/Berlin", At(2023, 3, 26, 3, 0), 7200, "right after clocks go forward"},
      {"Europe/Berlin", At(2023, 10, 29, 2, 30), 7200, "repeated time takes the earlier occurrence"},
      {"Europe/Berlin", At(2023, 10, 29, 3, 0), 3600, "right after the repeated hour"},
      {"America/New_York", At(2023, 3, 11, 12), -18000, "winter"},
      {"America/New_York", At(2023, 3, 12, 2, 30), -18000, "skipped time"},
      {"America/New_York", At(2023, 7, 4, 12), -14400, "summer"},
      {"America/New_York", At(2023, 11, 5, 1, 30), -14400, "repeated time"},
      {"America/New_York", At(2023, 11, 5, 2, 0), -18000, "after the repeated hour"},
      {"Australia/Sydney", At(2023, 1, 15, 12), 39600, "southern summer"},
      {"Australia/Sydney", At(2023, 7, 15, 12), 36000, "southern winter"},
      {"Australia/Sydney", At(2023, 4, 2, 2, 30), 39600, "repeated time in April"},
      {"Australia/Sydney", At(2023, 10, 1, 2, 30), 36000, "skipped time in October"},
      {"UTC", At(2023, 7, 15, 12), 0, "UTC"},
  };
  for (const auto& c : cases) {
    // The zone applies for this loop pass only.
    ScopedZone zone(c.zone);
    EXPECT_EQ(TimeZoneOffsetSeconds(c.local), c.offset) << c.zone << " " << c.what;
  }
}

TEST_F(TimeUtilsTest, ConvertsBetweenLocalAndUtcAcrossChanges) {
  ScopedZone zone("Europe/Berlin");
  struct Case {
    DateTime utc;
    DateTime local;
  };
  // Each UTC instant with its local time; LocalToUtc of that local time gives the instant back.
  const std::vector<Case> cases = {
      {At(2023, 3, 26, 0, 30), At(2023, 3, 26, 1, 30)},   {At(2023, 3, 26, 1, 30), At(2023, 3, 26, 3, 30)},
      {At(2023, 10, 29, 0, 30), At(2023, 10, 29, 2, 30)}, {At(2023, 10, 29, 2, 30), At(2023, 10, 29, 3, 30)},
      {At(2023, 12, 31, 23, 30), At(2024, 1, 1, 0, 30)},
  };
  // On 26 March, 00:30 UTC is 01:30 at +1 and 01:30 UTC is 03:30 at +2; the last case crosses the
  // year boundary.
  for (const auto& c : cases) {
    EXPECT_EQ(UtcToLocal(c.utc), c.local) << c.utc.Format("yyyy-mm-dd hh:nn");
    EXPECT_EQ(LocalToUtc(c.local), c.utc) << c.local.Format("yyyy-mm-dd hh:nn");
  }
  // The second 02:30 of 29 October is 01:30 UTC; its local text cannot tell, so it maps to the first.
  EXPECT_EQ(UtcToLocal(At(2023, 10, 29, 1, 30)), At(2023, 10, 29, 2, 30));
  // A skipped local time moves forward by the length of the gap.
  EXPECT_EQ(UtcToLocal(LocalToUtc(At(2023, 3, 26, 2, 30))), At(2023, 3, 26, 3, 30));
}

TEST_F(TimeUtilsTest, CurrentOffsetComesFromTheZone) {
  ScopedZone zone("Asia/Tokyo");
  // Tokyo has no daylight saving time, so the offset is a fixed nine hours whatever the date.
  EXPECT_EQ(TimeZoneOffsetSeconds(), 9 * 3600);
}

TEST(TimeUtils, UnixSecondsCountFrom1970) {
  EXPECT_EQ(UnixSecondsFromDateTime(At(1970, 1, 1)), 0);
  // Thirty years of 365 days plus 7 leap days make 10957 days, and 10957 times 86400 is 946684800.
  EXPECT_EQ(UnixSecondsFromDateTime(At(2000, 1, 1)), 946684800);
  EXPECT_EQ(DateTimeFromUnixSeconds(946684800), At(2000, 1, 1));
}

TEST(TimeUtils, ServerNowAddsTheServerOffset) {
  // A fixed clock makes ServerNow deterministic.
  ManualClock clock(At(2024, 5, 1, 10, 0));
  SetServerOffsetSeconds(-90);
  EXPECT_EQ(ServerNow(clock), DateTime::FromParts(2024, 5, 1, 9, 58, 30));
  // LastServerNowLocal holds the clock's own reading, without the server offset.
  EXPECT_EQ(LastServerNowLocal(), At(2024, 5, 1, 10, 0));
  // The offset is set through a free function and stays in force, so it is returned to 0 here,
  // after which ServerNow equals the clock time.
  SetServerOffsetSeconds(0);
  EXPECT_EQ(ServerNow(clock), At(2024, 5, 1, 10, 0));
}

}  // namespace
}  // namespace k27305
