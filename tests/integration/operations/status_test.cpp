#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations_fixture.h"

namespace k27305::testing {
namespace {

using Status = Operations;

// `k27305 status` as a monitoring system calls it: the exit code says OK, WARNING or CRITICAL, and the text
// names the facilities with their last run. (Staleness needs time to pass: the unit tests cover it.)
TEST_P(Status, ExitCodesAgainstTheStandIns) {
  ClearValues();
  // The service is not looked at unless a case asks for it; "no-such-k27305" is no unit of this machine.
  const auto folder = Folder({{"OPTIONS\\MONITORING\\SERVICE_EXPECTED", "NO"},
                              {"OPTIONS\\INSTANCE_SERVICE_NAME", "no-such-k27305"}});
  struct Case {
    const char* name;
    std::vector<std::string> before;  // a command run first
    Settings settings;
    int exit_code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"never run", {}, {}, 1, "FAC1: WARNING; last successful run never"},
      {"healthy", With({"import"}, kTenantWindow), {}, 0, "FAC2: OK; last successful run "},
      {"service unknown",
       {},
       {{"OPTIONS\\MONITORING\\SERVICE_EXPECTED", "YES"}},
       1,
       "the state of service no-such-k27305 is unknown"},
      // The cloud does not answer: each facility's read fails.
      {"last run failed",
       With({"import"}, kTenantWindow),
       {{"K27305\\CONNECT_TO", "::127.0.0.1:1"}},
       2,
       "FAC1: its last run failed at "},
  };
  for (const Case& c : cases) {
    Settings settings = {{"K27305\\NIMBRA_URL", OperationsCloud().BaseUrl()},
                         {"K27305\\NIMBRA_USERNAME", "lab.user@acme.test"},
                         {"K27305\\CA_BUNDLE", OperationsCloud().CaFile()},
                         {"K27305\\CONNECT_TO", OperationsCloud().ConnectTo()},
                         {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "NO"},
                         {"OPTIONS\\MONITORING\\SERVICE_EXPECTED", "NO"},
                         {"OPTIONS\\INSTANCE_SERVICE_NAME", "no-such-k27305"}};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    folder->Configure(settings);
    RunProgram(folder->Run(kCliBinary, {"config", "set-password", "K27305\\NIMBRA_PWD"}, "Lab&Pass=1 +x\n"));
    if (!c.before.empty()) RunProgram(folder->Run(kCliBinary, c.before));
    const ProgramResult text = RunProgram(folder->Run(kCliBinary, {"status"}));
    EXPECT_EQ(text.exit_code, c.exit_code) << c.name << "\n" << text.out << text.err;
    EXPECT_NE(text.out.find(c.text), std::string::npos) << c.name << "\n" << text.out;
    const ProgramResult json = RunProgram(folder->Run(kCliBinary, {"status", "--json"}));
    EXPECT_EQ(json.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(Lines(json.out).size(), 1u) << json.out;
    EXPECT_NE(json.out.find("\"exit_code\":" + std::to_string(c.exit_code)), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("{\"facility\":\"FAC1\","), std::string::npos) << json.out;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, Status, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
