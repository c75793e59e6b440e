#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "start_fixture.h"

namespace k27305::testing {
namespace {

ProgramResult Cli(const TempFolder& folder, std::vector<std::string> args,
                  const std::string& stdin_text = "") {
  ProgramRun run = InFolder(folder, kCliBinary, std::move(args));
  run.stdin_text = stdin_text;
  return RunProgram(run);
}

std::string FileValue(const TempFolder& folder, const char* xpath) {
  pugi::xml_document document;
  document.load_file(folder.File(kConfigFileName).c_str());
  return document.select_node(xpath).node().child_value();
}

TEST(CliConfig, HelpAndUsageErrors) {
  TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out_part;
    std::string err_part;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "config", ""},
      {{"config", "--help"}, 0, "k27305 config get KEY", ""},
      {{}, 2, "", "Usage: k27305"},
      {{"frobnicate"}, 2, "", "k27305: unknown command 'frobnicate'"},
      {{"config"}, 2, "", "k27305 config: missing sub-command"},
      {{"config", "get"}, 2, "", "k27305 config: 'get' takes exactly one KEY"},
      {{"config", "set", "OPTIONS\\LOG_VERBOSITY"}, 2, "", "'set' takes a KEY and a VALUE"},
      {{"config", "get", "OPTIONS\\NO_SUCH_KEY"},
       1,
       "",
       "k27305 config: unknown key 'OPTIONS\\NO_SUCH_KEY'\n"},
      {{"config", "set", "K27305\\NIMBRA_PWD", "x"}, 1, "", "holds a secret and cannot be set as plain text"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Cli(folder, c.args);
    const std::string name =
        c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(result.exit_code, c.exit_code) << name << "\n" << result.err;
    EXPECT_NE(result.out.find(c.out_part), std::string::npos) << name << "\n" << result.out;
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << name << "\n" << result.err;
  }
  // Help alone starts nothing: no configuration file, no log.
  TempFolder untouched;
  EXPECT_EQ(Cli(untouched, {"--help"}).exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(untouched.File(kConfigFileName)));
}

TEST(CliConfig, GetSetAndDump) {
  TempFolder folder;
  ProgramResult result = Cli(folder, {"config", "get", "options\\keep_logs_for"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "30\n");

  result = Cli(folder, {"config", "set", "K27305\\NIMBRA_USERNAME", "lab user"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(FileValue(folder, "/qenconfigurationxml/data/K27305/NIMBRA_USERNAME"), "lab user");
  EXPECT_EQ(Cli(folder, {"config", "get", "K27305\\NIMBRA_USERNAME"}).out, "lab user\n");

  // A secret from the file is never printed, not even in its stored form.
  result = Cli(folder, {"config", "get", "K27305\\CLIENT_SECRET"});
  EXPECT_EQ(result.out, "********\n");
  result = Cli(folder, {"config", "dump"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("OPTIONS\\KEEP_LOGS_FOR : 30\n"), std::string::npos);
  EXPECT_NE(result.out.find("K27305\\NIMBRA_USERNAME : lab user\n"), std::string::npos);
  EXPECT_NE(result.out.find("K27305\\CLIENT_SECRET : ********\n"), std::string::npos);
  EXPECT_NE(result.out.find("K27305\\NIMBRA_PWD : \n"), std::string::npos);
  EXPECT_EQ(result.out.find("5C81D2A0"), std::string::npos);
  EXPECT_EQ(result.out.find("58203"), std::string::npos);

  // The command line writes its own log files.
  bool cli_log = false;
  for (const std::string& log : LogFiles(folder.Path())) cli_log = cli_log || log.ends_with("_cli.log");
  EXPECT_TRUE(cli_log);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string AllLogs(const TempFolder& folder) {
  std::string text;
  for (const std::string& log : LogFiles(folder.Path())) text += ReadWholeFile(log);
  return text;
}

// A proxy or address with a password, or a connection text with PWD=, is shown and logged without it.
TEST(CliConfig, PasswordsInsideSettingsAreNeverShownOrLogged) {
  TempFolder folder;
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"K27305\\PROXY_SERVER", "http://bob:Sup3rSecret@proxy.example:8080"},
      {"CSV\\CSV_EXP_PROXY", "bob:Sup3rSecret@proxy.example:3128"},
      {"CSV\\CSV_EXP_URL", "https://bob:Sup3rSecret@acme-nimbra.test"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=1433;Password={Sup3r;Secret}"},
      {"OPTIONS\\LOG_VERBOSITY", "2"},
  };
  for (const auto& [key, value] : settings) {
    const ProgramResult result = Cli(folder, {"config", "set", key, value});
    ASSERT_EQ(result.exit_code, 0) << key << ": " << result.err;
  }
  const ProgramResult dump = Cli(folder, {"config", "dump"});
  EXPECT_TRUE(Contains(dump.out, "K27305\\PROXY_SERVER : http://bob:********@proxy.example:8080\n"))
      << dump.out;
  EXPECT_TRUE(Contains(dump.out, "CSV\\CSV_EXP_PROXY : bob:********@proxy.example:3128\n")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "CSV\\CSV_EXP_URL : https://bob:********@acme-nimbra.test\n")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "CORVANETESSARY_CONNECTION_CUSTOMIZATIONS : Port=1433;Password=********;\n"))
      << dump.out;
  EXPECT_EQ(Cli(folder, {"config", "get", "K27305\\PROXY_SERVER"}).out,
            "http://bob:********@proxy.example:8080\n");
  EXPECT_FALSE(Contains(dump.out, "Sup3r"));
  const std::string logs = AllLogs(folder);
  EXPECT_TRUE(Contains(logs, "Configuration Settings :")) << "the start-up dump ran at verbosity 2";
  EXPECT_TRUE(Contains(logs, "K27305\\PROXY_SERVER : http://bob:********@proxy.example:8080"));
  EXPECT_FALSE(Contains(logs, "Sup3r")) << logs;
}

// The built-in key protects nothing that a copy of the program cannot open: every start and every dump says
// so until 'config new-key' gives the installation a key of its own.
TEST(CliConfig, BuiltInKeyIsReportedUntilNewKeyReplacesIt) {
  TempFolder folder;
  ASSERT_EQ(Cli(folder, {"config", "set-password", "K27305\\NIMBRA_PWD"}, "cloud secret\n").exit_code, 0);
  const std::string warning = "WARNING : No program key is set";
  const ProgramResult before = Cli(folder, {"config", "dump"});
  EXPECT_EQ(before.out.rfind(warning, 0), 0u) << before.out;
  EXPECT_TRUE(Contains(AllLogs(folder), warning));

  const std::string stored_before = FileValue(folder, "/qenconfigurationxml/data/K27305/NIMBRA_PWD");
  const ProgramResult changed = Cli(folder, {"config", "new-key"});
  ASSERT_EQ(changed.exit_code, 0) << changed.err;
  const std::string key_file = folder.File("Corvane_Tessary_K27305_Interface.key");
  EXPECT_TRUE(Contains(changed.out, "New key written to " + key_file + "\n")) << changed.out;
  EXPECT_TRUE(Contains(changed.out, "Configuration enciphered again: ")) << changed.out;
  EXPECT_EQ(std::filesystem::status(key_file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_NE(FileValue(folder, "/qenconfigurationxml/data/K27305/NIMBRA_PWD"), stored_before);

  std::filesystem::remove_all(folder.Path() + "/log");
  const ProgramResult after = Cli(folder, {"config", "dump"});
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_FALSE(Contains(after.out, warning)) << after.out;
  EXPECT_FALSE(Contains(AllLogs(folder), warning));
}

TEST(CliConfig, StartUpClampsWhatTheCommandsSee) {
  TempFolder folder;
  WriteWholeFile(
      folder.File(kConfigFileName),
      ConfigFileWith("<OPTIONS><LOG_VERBOSITY>-3</LOG_VERBOSITY><KEEP_LOGS_FOR>5000</KEEP_LOGS_FOR>"
                     "</OPTIONS>"));
  EXPECT_EQ(Cli(folder, {"config", "get", "OPTIONS\\LOG_VERBOSITY"}).out, "0\n");
  EXPECT_EQ(Cli(folder, {"config", "get", "OPTIONS\\KEEP_LOGS_FOR"}).out, "1000\n");
}

TEST(CliConfig, PasswordProtectedConfigurationNeedsThePassword) {
  TempFolder folder;
  const std::string protected_file =
      ConfigFileWith("<OPTIONS><PASSWORD_PROTECT_CONFIG>YES</PASSWORD_PROTECT_CONFIG></OPTIONS>");
  WriteWholeFile(folder.File(kConfigFileName), protected_file);
  struct Case {
    std::vector<std::string> args;
    std::string stdin_text;
    int exit_code;
    std::string err_part;
  };
  const std::string_view value = "9";
  const std::vector<Case> cases = {
      {{"config", "set", "OPTIONS\\LOG_VERBOSITY", "9"}, "", 1, "pass --password-stdin"},
      {{"config", "set", "OPTIONS\\LOG_VERBOSITY", "9", "--password-stdin"},
       "",
       1,
       "no configuration password"},
      {{"config", "set", "OPTIONS\\LOG_VERBOSITY", "9", "--password-stdin"},
       "wrong\n",
       1,
       "password is wrong"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Cli(folder, c.args, c.stdin_text);
    EXPECT_EQ(result.exit_code, c.exit_code) << "stdin '" << c.stdin_text << "'";
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
    EXPECT_EQ(ReadWholeFile(folder.File(kConfigFileName)), protected_file)
        << "stdin '" << c.stdin_text << "'";
  }
  const ProgramResult result =
      Cli(folder, {"config", "set", "OPTIONS\\LOG_VERBOSITY", "9", "--password-stdin"}, "58203\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(FileValue(folder, "/qenconfigurationxml/data/OPTIONS/LOG_VERBOSITY"), value);
}

TEST(CliConfig, UnreadableConfigurationIsAOneLineFailure) {
  TempFolder folder;
  WriteWholeFile(folder.File(kConfigFileName), "garbage");
  const ProgramResult result = Cli(folder, {"config", "get", "OPTIONS\\LOG_VERBOSITY"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "k27305 config: cannot read the configuration at " + folder.File(kConfigFileName) +
                            " (the log says why)\n");
}

}  // namespace
}  // namespace k27305::testing
