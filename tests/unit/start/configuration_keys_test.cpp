/*
 * Unit tests for DefineConfigurationTree, which defines each configuration key with its default on
 * a QENConfiguration, with some defaults taken from the Clock passed in. The tests check that each
 * key is defined once and that the blocks come in a fixed order, with the unit-conversion keys
 * forming one run. They also check the defaults, date defaults across month and year ends, and
 * that keys defined earlier keep their value.
 */
#include "start/configuration_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "config/qen_configuration.h"
#include "util/clock.h"

namespace k27305 {
namespace {

// A fresh configuration on each call, so the keys come in the order of one definition pass.
std::vector<std::string> DefinedKeys(const Clock& clock) {
  QENConfiguration config;
  DefineConfigurationTree(config, clock);
  return config.Keys();
}

// Gives the position of key, or -1 when it is absent, so order checks can compare indexes.
std::ptrdiff_t IndexOf(const std::vector<std::string>& keys, const std::string& key) {
  const auto found = std::find(keys.begin(), keys.end(), key);
  return found == keys.end() ? -1 : found - keys.begin();
}

// rfind starting at position 0 matches only a prefix.
bool IsUnitConversionKey(const std::string& key) { return key.rfind("TARGET\\UNITCONVERT", 0) == 0; }

// A fixed clock, 15 March 2023 14:30:45, makes the date defaults predictable.
const ManualClock kClock(DateTime::FromParts(2023, 3, 15, 14, 30, 45));

TEST(ConfigurationKeys, EveryKeyOnceInDefinitionOrder) {
  const std::vector<std::string> keys = DefinedKeys(kClock);
  // A set of the keys as large as the list shows that no key repeats.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

  // 79 program options (the table's 77, the database's default password setting and the switch that skips
  // unchanged values), the support group
  // with its two page addresses, the monitoring group with its five settings, the map switches and 512
  // entries of three keys, the two target options, the source group with 8 settings and 20
  // additional-information columns, and 6 transport settings.
  const auto outside_units = std::count_if(keys.begin(), keys.end(),
                                           [](const std::string& key) { return !IsUnitConversionKey(key); });
  // The terms add up to 1663 keys outside the unit-conversion tree.
  EXPECT_EQ(outside_units, 79 + 3 + 6 + 2 + 512 * 3 + 2 + 1 + 8 + 20 + 6);

  EXPECT_EQ(keys.front(), "OPTIONS");
  EXPECT_EQ(keys.back(), "K27305\\MAX_ANSWER_BYTES");
  // Each block follows the previous one.
  const std::vector<std::string> landmarks = {
      "OPTIONS",
      "OPTIONS\\INSTANCE_SERVICE_NAME",
      "OPTIONS\\NOIU\\LIMITFACILITY",
      "OPTIONS\\SUPPORT\\RELEASE_NOTES_URL",
      "OPTIONS\\SUPPORT\\UPDATES_URL",
      "OPTIONS\\MONITORING\\METRICS_FILE",
      "SOURCE",
      "TARGET",
      "CORVANETESSARY",
      "CSV",
      "CSV\\CSV_EXP_PLANT_ID",
      "TARGET\\RIVN\\ENABLED",
      "TARGET\\RIVN\\LOGNUMBERWRITES",
      "TARGET\\RIVN\\MAP1\\ENABLED",
      "TARGET\\RIVN\\MAP1\\TARGETID",
      "TARGET\\RIVN\\MAP1\\SOURCEID",
      "TARGET\\RIVN\\MAP2\\ENABLED",
      "TARGET\\RIVN\\MAP512\\SOURCEID",
      "TARGET\\UNITCONVERT\\ENABLED",
      "TARGET\\UNITCONVERT\\UNIT1\\ENABLED",
      "TARGET\\UNITCONVERT\\UNIT1\\FROMUNIT",
      "TARGET\\UNITCONVERT\\UNIT1\\FACTOR",
      "TARGET\\UNITCONVERT\\UNIT1\\TOUNIT",
      "TARGET\\UNITCONVERT\\UNIT100\\TOUNIT",
      "TARGET\\COMMENTWRITER\\ENABLED",
      "TARGET\\IGNORECASEDURINGMATCH\\ENABLED",
      "K27305",
      "K27305\\NIMBRA_URL",
      "K27305\\IDENTITY_SERVER_4",
      "K27305\\AI_COL1",
      "K27305\\AI_COL20",
      "K27305\\CLIENT_ID",
  };
  // Each landmark must exist and sit after the one before it, which fixes the order of the blocks
  // without listing every key.
  std::ptrdiff_t previous = -1;
  for (const std::string& key : landmarks) {
    const std::ptrdiff_t index = IndexOf(keys, key);
    ASSERT_GE(index, 0) << key << " is not defined";
    EXPECT_GT(index, previous) << key << " is out of order";
    previous = index;
  }
  // The program options, the support group and the monitoring group come before it.
  EXPECT_EQ(IndexOf(keys, "CSV\\CSV_EXP_PLANT_ID"), 87);
  // The unit-conversion tree is one run of keys between the map and the target options.
  const std::ptrdiff_t first_unit = IndexOf(keys, "TARGET\\RIVN\\MAP512\\SOURCEID") + 1;
  const std::ptrdiff_t after_units = IndexOf(keys, "TARGET\\COMMENTWRITER\\ENABLED");
  // When every unit key lies in one run right after the last map key and ends at COMMENTWRITER,
  // the gap between the two equals the number of unit keys. A unit key placed anywhere else breaks
  // that equality.
  EXPECT_EQ(after_units - first_unit, std::count_if(keys.begin(), keys.end(), IsUnitConversionKey));
  EXPECT_TRUE(IsUnitConversionKey(keys[first_unit])) << keys[first_unit];

  // Every slot of the unit-conversion table, each with its four settings.
  for (int slot = 1; slot <= 100; ++slot) {
    // 100 slots times four settings, each looked up by its built name.
    for (const char* setting : {"ENABLED", "FROMUNIT", "FACTOR", "TOUNIT"}) {
      const std::string key = "TARGET\\UNITCONVERT\\UNIT" + std::to_string(slot) + "\\" + setting;
      EXPECT_GE(IndexOf(keys, key), 0) << key;
    }
  }
}

TEST(ConfigurationKeys, Defaults) {
  QENConfiguration config;
  DefineConfigurationTree(config, kClock);
  struct Case {
    std::string key;
    std::string value;
  };
  // Dated defaults follow the clock in MM-DD-YYYY HH:MM:SS form. The last run is the previous day
  // at midnight, the fixed start is the same time a day earlier, and the fixed end is the clock
  // time itself.
  const std::vector<Case> cases = {
      {"OPTIONS", ""},
      {"OPTIONS\\INSTANCE_SERVICE_NAME", "K27305"},
      {"OPTIONS\\REFRESH_LOGSIZE", "4096"},
      {"OPTIONS\\LOG_VERBOSITY", "0"},
      {"OPTIONS\\KEEP_LOGS_FOR", "30"},
      {"OPTIONS\\ENCRYPT_PROTECT_CONFIG", "NO"},
      {"OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD", "58203"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\DAILY", "YES"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY_MINUTE", "10"},
      {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "03-14-2023 00:00:00"},
      {"OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE", "03-14-2023 14:30:45"},
      {"OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE", "03-15-2023 14:30:45"},
      {"OPTIONS\\PERFORMANCE\\POLL_WAIT", "500"},
      {"OPTIONS\\SUPPORT\\RELEASE_NOTES_URL", "https://support.corvane.com/k27305/release-notes"},
      {"OPTIONS\\SUPPORT\\UPDATES_URL", "https://support.corvane.com/k27305/updates"},
      {"SOURCE\\CACHE\\LIMIT_BY_BYTES_SETPOINT", "483840"},
      {"TARGET\\RECOVERY\\SECONDS", "10"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "SQLNCLI11"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", "localhost\\qensql"},
      {"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "0"},
      {"CSV\\CSV_OUTPUT", "NO"},
      {"CSV\\CSV_EXP_PWD", ""},
      {"TARGET\\RIVN\\ENABLED", "FALSE"},
      {"TARGET\\RIVN\\MAP512\\ENABLED", "FALSE"},
      {"TARGET\\RIVN\\MAP512\\TARGETID", ""},
      {"TARGET\\UNITCONVERT\\ENABLED", "TRUE"},
      {"TARGET\\UNITCONVERT\\UNIT4\\FROMUNIT", "\xC2\xB5g/l"},
      {"TARGET\\UNITCONVERT\\UNIT12\\TOUNIT", "mcg/kg"},
      {"TARGET\\UNITCONVERT\\UNIT28\\FACTOR", "-2"},
      {"TARGET\\UNITCONVERT\\UNIT29\\ENABLED", "FALSE"},
      {"TARGET\\UNITCONVERT\\UNIT29\\FACTOR", "1"},
      {"TARGET\\COMMENTWRITER\\ENABLED", "TRUE"},
      {"TARGET\\IGNORECASEDURINGMATCH\\ENABLED", "FALSE"},
      {"K27305\\NIMBRA_URL", "https://tenant-test.nimbra.example"},
      {"K27305\\AUDITUSER", "FIRSTLAST"},
      {"K27305\\QL-NIMBRA-UNF", "QL_PEOPLEUD1"},
      {"K27305\\IDENTITY_SERVER_4", "TRUE"},
      {"K27305\\AI_COL20", ""},
      {"K27305\\CLIENT_ID", "TessaryARTInterface"},
      {"K27305\\CLIENT_SECRET", "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58"},
      {"K27305\\SCOPE", "DORuvadiVUD"},
      {"K27305\\CA_BUNDLE", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(config.item(c.key), c.value) << c.key;
}

TEST(ConfigurationKeys, DateDefaultsAcrossMonthAndYearEnds) {
  struct Case {
    DateTime now;
    std::string last_run;
    std::string fix_start;
  };
  // A day back from 1 March 2024 lands on the leap day 29 February, and from 1 January 2023 on 31
  // December 2022. The fixed start keeps the time of day.
  const std::vector<Case> cases = {
      {DateTime::FromParts(2024, 3, 1, 0, 10, 0), "02-29-2024 00:00:00", "02-29-2024 00:10:00"},
      {DateTime::FromParts(2023, 1, 1, 23, 59, 59), "12-31-2022 00:00:00", "12-31-2022 23:59:59"},
  };
  for (const Case& c : cases) {
    QENConfiguration config;
    DefineConfigurationTree(config, ManualClock(c.now));
    EXPECT_EQ(config.item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN"), c.last_run) << c.last_run;
    EXPECT_EQ(config.item("OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE"), c.fix_start) << c.fix_start;
  }
}

TEST(ConfigurationKeys, FirstDefinitionWins) {
  QENConfiguration config;
  // The key is given in lower case with a trailing blank, yet it matches OPTIONS\LOG_VERBOSITY. So
  // keys are compared after that normalizing, and the earlier value 7 is not replaced by the
  // default 0.
  config.DefineTree("options\\log_verbosity ", "7");
  DefineConfigurationTree(config, kClock);
  EXPECT_EQ(config.item("OPTIONS\\LOG_VERBOSITY"), "7");

  // A second definition pass (a later clock) changes nothing, not even the dates.
  const std::size_t count = config.Keys().size();
  DefineConfigurationTree(config, ManualClock(DateTime::FromParts(2030, 6, 1, 8, 0, 0)));
  EXPECT_EQ(config.Keys().size(), count);
  EXPECT_EQ(config.item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN"), "03-14-2023 00:00:00");
}

}  // namespace
}  // namespace k27305
