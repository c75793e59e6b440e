#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "support/program_folder.h"
#include "support/background_program.h"

namespace k27305::testing {
namespace {

class ServiceBinary : public ::testing::TestWithParam<DbLayout> {
 protected:
  TessaryDb& Db() const { return StandIn(GetParam()); }
};

// Keeps the text after the first " : " of each line, or the whole line when there is none.
std::vector<std::string> Messages(const std::string& log_file) {
  std::vector<std::string> messages;
  for (const std::string& line : Lines(ReadWholeFile(log_file))) {
    const std::size_t separator = line.find(" : ");
    messages.push_back(separator == std::string::npos ? line : line.substr(separator + 3));
  }
  return messages;
}

bool Has(const std::vector<std::string>& messages, const std::string& message) {
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// The service imports at its first tick without asking anybody, sleeps, and ends cleanly on SIGTERM.
TEST_P(ServiceBinary, ImportsAtOnceAndStopsCleanlyOnSigterm) {
  // Password protection is "YES" so the test can show the service still waits for nobody.
  ProgramFolder folder(Db(), {{"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY", "YES"},
                              {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY_MINUTE", "10"},
                              {"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "YES"},
                              {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "NO"}});
  BackgroundProgram service(folder.Run(kServiceBinary, {"NTSERVICE"}));
  std::string log_file;
  // The last file ending in "_ntservice.log" is used. The sleep line is matched by prefix because
  // the wake-up time follows it.
  const bool asleep = service.WaitUntil([&] {
    for (const std::string& file : folder.LogFiles()) {
      if (file.ends_with("_ntservice.log")) log_file = file;
    }
    if (log_file.empty()) return false;
    const std::vector<std::string> messages = Messages(log_file);
    return std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
      return message.rfind("Going to Sleep mode. Will next wake up at : ", 0) == 0;
    });
  });
  // If the wait gives up, the log read so far is printed.
  ASSERT_TRUE(asleep) << "the first scheduled run did not finish\n" << ReadWholeFile(log_file);
  service.Signal(SIGTERM);
  const ProgramResult result = service.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;

  const std::vector<std::string> messages = Messages(log_file);
  EXPECT_TRUE(Has(messages, "Found 24 variable(s) in 2 facility(s) that are linked to Collector 'Nimbra "
                            "Laboratory Import'"));
  EXPECT_TRUE(Has(messages, "Service stop requested; the schedule has ended."));
  // No message may show the service waiting for a user.
  for (const std::string& message : messages) {
    EXPECT_EQ(message.find("Waiting for user"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ServiceBinary, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
