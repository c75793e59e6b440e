#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_interaction.h"
#include "support/temp_folder.h"
#include "support/stand_ins.h"
#include "support/tessary_db.h"

namespace k27305::testing {

// Answers the driver's questions from a script and counts them.
class ScriptedInteraction final : public ImportInteraction {
 public:
  std::vector<SuperUserCredentials> credentials;  // one per attempt; none left means cancelled
  VariablePick pick;
  std::optional<ImportDateRange> range;

  int credential_questions = 0;
  int pick_questions = 0;
  int date_questions = 0;
  std::optional<DateRangeQuestion> last_date_question;

  std::optional<SuperUserCredentials> AskSuperUserCredentials(int attempt) override;
  VariablePick PickVariables(const CommonVarGatherer& gatherer) override;
  std::optional<ImportDateRange> PickDateRange(const DateRangeQuestion& question) override;
};

// The whole configuration tree with its defaults; the run is interactive (not the service), boxes are
// silent and logged, and the log is at full verbosity in `program_folder`.
void SetUpProgram(const std::string& program_folder);
// Puts the process-wide state back.
void TearDownProgram();
void SetOption(std::string_view key, std::string_view value);

// The messages of the program's log so far, without time stamps.
std::vector<std::string> LogMessages();
// Whether the log holds the message; with a mark, only among the messages logged after it.
bool Logged(std::string_view message, std::size_t mark = 0);
// Whether some logged message contains `part`.
bool LoggedPart(std::string_view part, std::size_t mark = 0);
// The current end of the log, for Logged.
inline std::size_t LogMark() { return LogMessages().size(); }

// The program set up as above and pointed at the stand-in of the test's layout.
class DriverTest : public ::testing::TestWithParam<DbLayout> {
 protected:
  void SetUp() override;
  void TearDown() override { TearDownProgram(); }

  TessaryDb& Db() const { return StandIn(GetParam()); }

 private:
  TempFolder folder_{"k27305-driver"};
};

}  // namespace k27305::testing
