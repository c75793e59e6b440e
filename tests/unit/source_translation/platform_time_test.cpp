/*
 * Unit tests for ReadPlatformUtc, which turns platform timestamp text into an optional UTC
 * DateTime, and for PlatformTimeToLocal, which converts such text to local time in the zone
 * ScopedZone sets.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "source/nimbra_time.h"
#include "support/scoped_zone.h"

namespace k27305 {
namespace {

TEST(PlatformTime, ReadsUtcZuluAndOffsetForms) {
  struct Case {
    std::string text;
    std::optional<DateTime> utc;
  };
  const DateTime noon = DateTime::FromParts(2024, 3, 9, 12, 0, 0);
  // Offsets are subtracted to reach UTC, so 12:00-05:00 is 17:00 and 12:00+05:30 is 06:30, while
  // 23:30-01:00 rolls over to 00:30 the next day. Impossible dates, hour 24, a dot with no digits,
  // an offset without a colon, a zone name and slashes are all refused.
  const std::vector<Case> cases = {
      {"2024-03-09T12:00:00Z", noon},
      {"2024-03-09T12:00:00.635Z", noon},
      {"2024-03-09T12:00:00.9999999Z", noon},  // the fraction is cut off, not rounded
      {"2024-03-09 12:00:00Z", noon},
      {"2024-03-09T12:00:00", noon},  // no zone: UTC
      {"2024-03-09T12:00:00-05:00", noon.AddHours(5)},
      {"2024-03-09T12:00:00+01:00", noon.AddHours(-1)},
      {"2024-03-09T12:00:00.5+05:30", noon.AddMinutes(-330)},
      {"2024-03-09T23:30:00-01:00", DateTime::FromParts(2024, 3, 10, 0, 30, 0)},
      {"2024-02-29T00:00:00Z", DateTime::FromParts(2024, 2, 29)},
      {"", std::nullopt},
      {"null", std::nullopt},
      {"2024-03-09", std::nullopt},
      {"2024-02-30T00:00:00Z", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-03-09T24:00:00Z", std::nullopt},
      {"2024-03-09T12:00:00.Z", std::nullopt},
      {"2024-03-09T12:00:00+0100", std::nullopt},
      {"2024-03-09T12:00:00 PST", std::nullopt},
      {"2024/03/09T12:00:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPlatformUtc(c.text), c.utc) << "'" << c.text << "'";
  }
}

TEST(PlatformTime, ConvertsToLocalTimeAcrossDaylightSavingChange) {
  ScopedZone zone("Europe/Berlin");
  struct Case {
    std::string text;
    DateTime local;
  };
  // Berlin goes from UTC+1 to UTC+2 at 01:00 UTC on 31 March 2024.
  const std::vector<Case> cases = {
      {"2024-03-31T00:30:00Z", DateTime::FromParts(2024, 3, 31, 1, 30)},
      {"2024-03-31T01:30:00Z", DateTime::FromParts(2024, 3, 31, 3, 30)},
      {"2024-03-30T20:30:00-05:00", DateTime::FromParts(2024, 3, 31, 3, 30)},
      {"2024-10-27T00:30:00Z", DateTime::FromParts(2024, 10, 27, 2, 30)},
      {"2024-10-27T01:30:00Z", DateTime::FromParts(2024, 10, 27, 2, 30)},
      {"not a date", DateTime()},
  };
  // In October, 00:30Z is 02:30 summer time and 01:30Z is 02:30 winter time, so two instants give
  // one local time. Text that does not parse gives a default DateTime.
  for (const Case& c : cases) {
    EXPECT_EQ(PlatformTimeToLocal(c.text), c.local) << c.text;
  }
}

}  // namespace
}  // namespace k27305
