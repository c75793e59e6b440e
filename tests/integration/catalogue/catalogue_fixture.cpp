/*
 * SetUp selects the layout's test database, writes the options every test assumes and opens a
 * level-9 log in the temporary folder; TearDown clears the service flag and closes and silences
 * the log, so no test inherits another's process-wide state.
 */
#include "catalogue_fixture.h"

#include <stdexcept>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "support/program_setup.h"
#include "util/process_flags.h"

namespace k27305::testing {

void CatalogueTest::SetUp() {
  UseDatabase(Db());
  for (const auto& [key, value] : {std::pair{"OPTIONS\\NOIU\\LIMITFACILITY", ""},
                                   {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "NO"},
                                   {"OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", "0"},
                                   {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "01-01-2024 00:00:00"}}) {
    AppConfig().item(key, value);
  }
  UseLog(folder_.Path(), 9);
}

void CatalogueTest::TearDown() {
  AppFlags().IsNTService = false;
  AppLog().closeLog();
  AppLog().Enabled(false);
  AppLog().Verbosity(0);
}

OdbcConnection CatalogueTest::OpenRoot() const { return OpenRootConnection(); }

void CatalogueTest::SetOption(std::string_view key, std::string_view value) const {
  AppConfig().item(key, value);
}

bool CatalogueTest::Logged(std::string_view message) const {
  // The message must follow the " : " separator and be followed directly by CRLF, so a message
  // that only begins a longer logged line does not match.
  return ReadWholeFile(AppLog().CurrentFileName()).find(" : " + std::string(message) + "\r\n") !=
         std::string::npos;
}

}  // namespace k27305::testing
