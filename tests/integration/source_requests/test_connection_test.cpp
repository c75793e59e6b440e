/*
 * Checks TestConnection with the simulator's account and with a wrong protected password. The
 * return value and the report's opening phrase must match the outcome, and the report must be one
 * line without either password. On success it must report translated parameters with a count other
 * than zero. At verbosity 9 the whole process log must also be free of the wrong password.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/secrets.h"
#include "source/custom_source.h"
#include "source_test_support.h"

namespace k27305::testing {
namespace {

// The connection check signs in and reads the translations; its one-line report names the outcome and never
// the password.
TEST(SourceConnectionCheck, ReportsTheSignInAndTheTranslationsInOneLine) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  UseTestLog(9);
  const std::string wrong_password = "Wrong&Pass=2";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> overrides;
    bool ok;
    std::string report_start;
  };
  const std::vector<Case> cases = {
      {"good account", {}, true, "Login Successful; "},
      {"wrong password", {{"K27305\\NIMBRA_PWD", ProtectSecret(wrong_password)}}, false, "Login failed: "},
  };
  for (const Case& c : cases) {
    CustomSource source(*SourceConfig(sim, c.overrides));
    std::string report;
    EXPECT_EQ(source.TestConnection(report), c.ok) << c.name << ": " << report;
    EXPECT_EQ(report.rfind(c.report_start, 0), 0u) << c.name << ": " << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << c.name << ": " << report;
    EXPECT_EQ(report.find(wrong_password), std::string::npos) << c.name;
    EXPECT_EQ(report.find(kSimPassword), std::string::npos) << c.name;
    if (c.ok) {
      EXPECT_NE(report.find(" parameters translated"), std::string::npos) << report;
      // Ruling out "Login Successful; 0 " checks that the translations actually returned
      // parameters.
      EXPECT_EQ(report.find("Login Successful; 0 "), std::string::npos) << report;
    }
  }
  EXPECT_EQ(LogText().find(wrong_password), std::string::npos);
}

}  // namespace
}  // namespace k27305::testing
