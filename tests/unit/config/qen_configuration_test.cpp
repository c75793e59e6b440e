#include "config/qen_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/program_key.h"
#include "config/secrets.h"
#include "config_test_folder.h"
#include "util/numbered_error.h"

namespace k27305 {
namespace {

using testing::ConfigTestFolder;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ConfigurationTest : public ::testing::Test {
 protected:
  // A small tree with the shapes that matter: groups, a key with a value and sub-keys, empty defaults.
  void Define(QENConfiguration& config) {
    config.LogHandler(&folder_.Log());
    config.path(path_);
    config.DefineTree("OPTIONS", "");
    config.DefineTree("OPTIONS\\LOG_VERBOSITY", "0");
    config.DefineTree("OPTIONS\\KEEP_LOGS_FOR", "30");
    config.DefineTree("TARGET\\RIVN\\MAP1\\ENABLED", "FALSE");
    config.DefineTree("TARGET\\RIVN\\MAP1", "map one");
    config.DefineTree("K27305\\QL-NIMBRA-UNF", "QL_PEOPLEUD1");
    config.DefineTree("K27305\\NIMBRA_URL", "https://127.0.0.1/");
    config.DefineTree("K27305\\NIMBRA_PWD", "");
  }

  std::string ReadFile() const { return ConfigTestFolder::ReadFile(path_); }

  ConfigTestFolder folder_;
  std::string path_ = folder_.File("Corvane_Tessary_K27305_Interface.xml");
};

TEST_F(ConfigurationTest, UndefinedKeyRaises10781OnReadAndWrite) {
  QENConfiguration config;
  Define(config);
  try {
    config.item("options\\nothing");
    FAIL() << "read of an undefined key";
  } catch (const NumberedError& error) {
    EXPECT_EQ(error.Number(), 10781);
    EXPECT_STREQ(error.what(), "Key does not exist in TreeHash (KB10781): OPTIONS\\NOTHING");
  }
  EXPECT_THROW(config.item("OPTIONS\\NOTHING", "1"), NumberedError);
  EXPECT_FALSE(config.ChangeWasMade());
  EXPECT_FALSE(config.ItemExists("OPTIONS\\NOTHING"));
}

TEST_F(ConfigurationTest, KeyCaseRulesAndFirstDefinitionWins) {
  QENConfiguration config;
  Define(config);
  config.DefineTree(" options\\log_verbosity ", "5");
  EXPECT_EQ(config.item("options\\log_verbosity"), "0");
  EXPECT_TRUE(config.ItemExists("OPTIONS\\LOG_VERBOSITY"));
  EXPECT_FALSE(config.ItemExists("options\\log_verbosity")) << "ItemExists takes the key as given";
  EXPECT_THROW(config.item(" OPTIONS\\LOG_VERBOSITY"), NumberedError) << "item does not trim";
  const std::vector<std::string> keys = config.Keys();
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(keys[0], "OPTIONS");
  EXPECT_EQ(keys[3], "TARGET\\RIVN\\MAP1\\ENABLED");
  EXPECT_EQ(keys[4], "TARGET\\RIVN\\MAP1");
}

TEST_F(ConfigurationTest, KeyThatCannotBeAnElementPathIsRefused) {
  QENConfiguration config;
  for (const char* key : {"", "OPTIONS\\", "OPTIONS\\\\X", "1ST", "A B", "OPTIONS\\<X>"}) {
    EXPECT_THROW(config.DefineTree(key, ""), std::invalid_argument) << key;
  }
  EXPECT_TRUE(config.Keys().empty());
}

TEST_F(ConfigurationTest, EveryWriteMarksAChangeEvenWithTheSameValue) {
  QENConfiguration config;
  Define(config);
  ASSERT_TRUE(config.ReadConfig());
  EXPECT_FALSE(config.ChangeWasMade());
  config.item("options\\log_verbosity", "0");
  EXPECT_TRUE(config.ChangeWasMade());
  ASSERT_TRUE(config.SaveConfig());
  EXPECT_FALSE(config.ChangeWasMade());
}

TEST_F(ConfigurationTest, MissingFileBecomesAnOwnerOnlyDefaultFile) {
  QENConfiguration config;
  Define(config);
  ASSERT_TRUE(config.ReadConfig());
  const std::string log = folder_.LogText();
  EXPECT_TRUE(Contains(log, "Configuration file does not exist at " + path_));
  EXPECT_TRUE(Contains(log, "Attempting to create a default configuration file..."));
  EXPECT_TRUE(Contains(log, "Default configuration file successfully created."));
  EXPECT_EQ(ConfigTestFolder::Permissions(path_), 0600u);
  const std::string file = ReadFile();
  EXPECT_TRUE(Contains(file, "<qenconfigurationxml>"));
  EXPECT_TRUE(Contains(file, "version=\"1\" encrypted=\"False\""));
  EXPECT_TRUE(Contains(file, "<QL-NIMBRA-UNF>QL_PEOPLEUD1</QL-NIMBRA-UNF>"));
  EXPECT_TRUE(Contains(file, "<NIMBRA_PWD />"));
  EXPECT_EQ(config.item("TARGET\\RIVN\\MAP1"), "map one");
}

TEST_F(ConfigurationTest, DefaultFileThatCannotBeWrittenFailsTheRead) {
  QENConfiguration config;
  Define(config);
  config.path(folder_.File("no such folder/config.xml"));
  EXPECT_FALSE(config.ReadConfig());
  const std::string log = folder_.LogText();
  EXPECT_TRUE(Contains(log, "Unable to create default configuration file in QENConfiguration.ReadConfig()."));
  EXPECT_TRUE(Contains(log, "no such folder/config.xml")) << log;
}

TEST_F(ConfigurationTest, ValuesRoundTripWithAndWithoutEncryption) {
  for (const bool encrypt : {false, true}) {
    SCOPED_TRACE(encrypt ? "enciphered" : "plain");
    std::filesystem::remove(path_);
    QENConfiguration written;
    Define(written);
    written.EncryptData(encrypt);
    written.item("OPTIONS\\LOG_VERBOSITY", "  7\t");
    written.item("TARGET\\RIVN\\MAP1", "value & <markup> \"quoted\" 'single' ünïcode\r\nsecond line");
    written.item("TARGET\\RIVN\\MAP1\\ENABLED", "TRUE");
    written.item("K27305\\NIMBRA_URL", "");
    ASSERT_TRUE(written.SaveConfig());
    EXPECT_EQ(ConfigTestFolder::Permissions(path_), 0600u);

    const std::string file = ReadFile();
    EXPECT_EQ(Contains(file, "encrypted=\"True\""), encrypt);
    EXPECT_EQ(Contains(file, "LOG_VERBOSITY"), !encrypt) << "enciphered data hides keys and values";
    EXPECT_FALSE(Contains(file, "<markup>")) << "markup in a value is escaped or enciphered";

    QENConfiguration read;
    Define(read);
    ASSERT_TRUE(read.ReadConfig());
    for (const std::string& key : written.Keys()) EXPECT_EQ(read.item(key), written.item(key)) << key;
    EXPECT_EQ(read.item("K27305\\NIMBRA_URL"), "") << "an empty element replaces a non-empty default";
  }
}

TEST_F(ConfigurationTest, BlankValuesRoundTripByteForByteBesideSubKeysAndInLeaves) {
  const std::vector<std::string> keys = {"OPTIONS", "TARGET\\RIVN\\MAP1", "OPTIONS\\LOG_VERBOSITY",
                                         "K27305\\NIMBRA_URL"};
  for (const bool encrypt : {false, true}) {
    for (const std::string value : {" ", "  x ", "\t", " \t\r\n "}) {
      SCOPED_TRACE(std::string(encrypt ? "enciphered" : "plain") + ", value '" + value + "'");
      std::filesystem::remove(path_);
      QENConfiguration written;
      Define(written);
      written.EncryptData(encrypt);
      for (const std::string& key : keys) written.item(key, value);
      ASSERT_TRUE(written.SaveConfig());

      QENConfiguration read;
      Define(read);
      ASSERT_TRUE(read.ReadConfig());
      for (const std::string& key : keys) EXPECT_EQ(read.item(key), value) << key;
      EXPECT_EQ(read.item("TARGET\\RIVN\\MAP1\\ENABLED"), "FALSE");
    }
  }
}

TEST_F(ConfigurationTest, ExtraElementsAreIgnoredAndMissingKeysKeepDefaults) {
  ConfigTestFolder::WriteFile(
      path_,
      "<?xml version=\"1.0\"?>\n<qenconfigurationxml><spec version=\"1\" encrypted=\"False\"/>"
      "<data><OPTIONS><FOO>bar</FOO><LOG_VERBOSITY>4</LOG_VERBOSITY></OPTIONS>"
      "<UNKNOWN><X>1</X></UNKNOWN></data></qenconfigurationxml>\n");
  QENConfiguration config;
  Define(config);
  ASSERT_TRUE(config.ReadConfig());
  EXPECT_EQ(config.item("OPTIONS\\LOG_VERBOSITY"), "4");
  EXPECT_EQ(config.item("OPTIONS\\KEEP_LOGS_FOR"), "30");
  EXPECT_EQ(config.item("K27305\\QL-NIMBRA-UNF"), "QL_PEOPLEUD1");

  ASSERT_TRUE(config.SaveConfig());
  const std::string file = ReadFile();
  EXPECT_FALSE(Contains(file, "FOO"));
  EXPECT_FALSE(Contains(file, "UNKNOWN"));
  EXPECT_TRUE(Contains(file, "<KEEP_LOGS_FOR>30</KEEP_LOGS_FOR>"));
}

TEST_F(ConfigurationTest, FileThatIsNoConfigurationIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string content;
    std::string reason;
    const char* failure_line;
  };
  const std::string data = "<data><OPTIONS><LOG_VERBOSITY>4</LOG_VERBOSITY></OPTIONS></data>";
  const char* kInvalid = "ValidateXMLFormat failed in QENConfiguration.ReadConfig().";
  const char* kUnloadable = "LoadXML() failed in QENConfiguration.ReadConfig().";
  const std::vector<Case> cases = {
      {"other root", "<configuration><spec version=\"1\"/>" + data + "</configuration>",
       "the root element is \"configuration\"", kInvalid},
      {"root in other case", "<QENCONFIGURATIONXML><spec version=\"1\"/>" + data + "</QENCONFIGURATIONXML>",
       "the root element is \"QENCONFIGURATIONXML\"", kInvalid},
      {"no spec", "<qenconfigurationxml>" + data + "</qenconfigurationxml>", "no \"spec\" element", kInvalid},
      {"no data", "<qenconfigurationxml><spec version=\"1\"/></qenconfigurationxml>", "no \"data\" element",
       kInvalid},
      {"no version", "<qenconfigurationxml><spec/>" + data + "</qenconfigurationxml>", "version=\"1\"",
       kInvalid},
      {"version 2", "<qenconfigurationxml><spec version=\"2\"/>" + data + "</qenconfigurationxml>",
       "version=\"1\"", kInvalid},
      {"broken XML", "<qenconfigurationxml>\n<spec version=\"1\">\n" + data, "line 3", kUnloadable},
      {"empty file", "", "No document element found", kUnloadable},
  };
  for (const Case& c : cases) {
    ConfigTestFolder folder;
    ConfigTestFolder::WriteFile(folder.File("config.xml"), c.content);
    QENConfiguration config;
    config.LogHandler(&folder.Log());
    config.path(folder.File("config.xml"));
    config.DefineTree("OPTIONS\\LOG_VERBOSITY", "0");
    EXPECT_FALSE(config.ReadConfig()) << c.name;
    EXPECT_EQ(config.item("OPTIONS\\LOG_VERBOSITY"), "0") << c.name << ": nothing of a refused file is taken";
    const std::string log = folder.LogText();
    EXPECT_TRUE(Contains(log, c.reason)) << c.name << "\n" << log;
    EXPECT_TRUE(Contains(log, c.failure_line)) << c.name << "\n" << log;
    EXPECT_EQ(ConfigTestFolder::ReadFile(folder.File("config.xml")), c.content)
        << c.name << ": file untouched";
  }
}

TEST_F(ConfigurationTest, EncipheredFileThatDoesNotOpenKeepsDefaultsAndSurvivesTheNextSave) {
  struct Case {
    const char* name;
    bool tamper;
    const char* reading_key;
  };
  const std::vector<Case> cases = {{"altered file", true, nullptr}, {"other key", false, "another site key"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigTestFolder folder;
    const std::string path = folder.File("config.xml");
    QENConfiguration written;
    written.path(path);
    written.DefineTree("OPTIONS\\LOG_VERBOSITY", "0");
    written.item("OPTIONS\\LOG_VERBOSITY", "6");
    written.EncryptData(true);
    ASSERT_TRUE(written.SaveConfig());
    std::string content = ConfigTestFolder::ReadFile(path);
    if (c.tamper) {
      const size_t at = content.find("<data>") + 20;
      content[at] = content[at] == 'A' ? 'B' : 'A';
      ConfigTestFolder::WriteFile(path, content);
    }
    if (c.reading_key != nullptr) ::setenv(kCipherKeyEnvironmentVariable, c.reading_key, 1);

    QENConfiguration read;
    read.LogHandler(&folder.Log());
    read.path(path);
    read.DefineTree("OPTIONS\\LOG_VERBOSITY", "0");
    ASSERT_TRUE(read.ReadConfig()) << "the file still counts as valid";
    EXPECT_EQ(read.item("OPTIONS\\LOG_VERBOSITY"), "0");
    EXPECT_TRUE(
        Contains(folder.LogText(), "Failed to decrypt XML data in QENConfiguration.ValidateXMLformat()"));
    EXPECT_TRUE(Contains(folder.LogText(), "does not open with the program key"));

    read.item("OPTIONS\\LOG_VERBOSITY", "1");
    ASSERT_TRUE(read.SaveConfig());
    EXPECT_EQ(ConfigTestFolder::ReadFile(path + ".undecipherable"), content) << "the old file is kept";
    EXPECT_TRUE(Contains(folder.LogText(), "kept as " + path + ".undecipherable"));
  }
}

TEST_F(ConfigurationTest, FailedWriteKeepsTheChangesPending) {
  QENConfiguration config;
  Define(config);
  config.path(folder_.File("missing/config.xml"));
  config.item("OPTIONS\\LOG_VERBOSITY", "3");
  EXPECT_FALSE(config.SaveConfig());
  EXPECT_TRUE(config.ChangeWasMade()) << "a later save must try again";
  const std::string log = folder_.LogText();
  EXPECT_TRUE(Contains(log, "XMLTree.SaveXML returned 0 in QENConfiguration.SaveXML()"));
  EXPECT_TRUE(Contains(log, "missing/config.xml"));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Folder() + "/log") == false);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("missing")));
}

TEST_F(ConfigurationTest, SaveReplacesAReadableFileWithAnOwnerOnlyOne) {
  ConfigTestFolder::WriteFile(path_, "old");
  std::filesystem::permissions(path_, std::filesystem::perms(0644));
  QENConfiguration config;
  Define(config);
  ASSERT_TRUE(config.SaveConfig());
  EXPECT_EQ(ConfigTestFolder::Permissions(path_), 0600u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Folder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "log" || name == "Corvane_Tessary_K27305_Interface.xml") << "left behind: " << name;
  }
}

TEST_F(ConfigurationTest, PlainConfigPasswordOfAnOlderFileIsHashedAtTheNextSave) {
  ConfigTestFolder::WriteFile(path_,
                              "<qenconfigurationxml><spec version=\"1\" encrypted=\"False\"/><data><OPTIONS>"
                              "<PASSWORD_PROTECT_CONFIG_PASSWORD>Older1</PASSWORD_PROTECT_CONFIG_PASSWORD>"
                              "</OPTIONS></data></qenconfigurationxml>");
  QENConfiguration config;
  Define(config);
  config.DefineTree(kConfigPasswordKey, "58203");
  ASSERT_TRUE(config.ReadConfig());
  EXPECT_TRUE(VerifyConfigPassword(config.item(kConfigPasswordKey), "Older1"));

  ASSERT_TRUE(config.SaveConfig());
  EXPECT_FALSE(Contains(ReadFile(), "Older1"));
  QENConfiguration reread;
  Define(reread);
  reread.DefineTree(kConfigPasswordKey, "58203");
  ASSERT_TRUE(reread.ReadConfig());
  EXPECT_TRUE(IsConfigPasswordHash(reread.item(kConfigPasswordKey)));
  EXPECT_TRUE(VerifyConfigPassword(reread.item(kConfigPasswordKey), "Older1"));
  EXPECT_FALSE(VerifyConfigPassword(reread.item(kConfigPasswordKey), "58203"));
}

TEST_F(ConfigurationTest, PlainSecretSettingsAreProtectedWhenSaved) {
  QENConfiguration config;
  Define(config);
  config.item("K27305\\NIMBRA_PWD", "typed-by-hand");
  const std::string already = ProtectSecret("stored-before");
  config.DefineTree("CSV\\CSV_EXP_PWD", already);
  ASSERT_TRUE(config.SaveConfig());

  EXPECT_FALSE(Contains(ReadFile(), "typed-by-hand"));
  QENConfiguration reread;
  Define(reread);
  reread.DefineTree("CSV\\CSV_EXP_PWD", "");
  ASSERT_TRUE(reread.ReadConfig());
  EXPECT_EQ(RevealSecret(reread.item("K27305\\NIMBRA_PWD")), "typed-by-hand");
  EXPECT_EQ(reread.item("CSV\\CSV_EXP_PWD"), already);  // a protected value is kept as it is
  EXPECT_EQ(reread.item("K27305\\NIMBRA_URL"), "https://127.0.0.1/");
}

TEST_F(ConfigurationTest, DumpListsEveryKeyWithSecretsMasked) {
  QENConfiguration config;
  Define(config);
  config.DefineTree(kConfigPasswordKey, "58203");
  config.item("K27305\\NIMBRA_PWD", "cloud-password");
  config.DefineTree("K27305\\PROXY_SERVER", "http://bob:Sup3rSecret@proxy.example:8080");
  config.DefineTree("CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=1433;Password={x;y}");
  folder_.Log().Verbosity(1);
  config.dumpConfiguration();
  EXPECT_FALSE(Contains(folder_.LogText(), "Configuration Settings :")) << "only from verbosity 2";

  folder_.Log().Verbosity(2);
  config.dumpConfiguration();
  const std::string log = folder_.LogText();
  const std::string separator = ">>>" + std::string(62, '-') + "\r\n";
  EXPECT_TRUE(Contains(log, separator));
  EXPECT_TRUE(Contains(log, " : Configuration Settings :\r\n"));
  EXPECT_TRUE(Contains(log, " : OPTIONS : \r\n"));
  EXPECT_TRUE(Contains(log, " : K27305\\QL-NIMBRA-UNF : QL_PEOPLEUD1\r\n"));
  EXPECT_TRUE(Contains(log, " : K27305\\NIMBRA_PWD : ********\r\n"));
  EXPECT_TRUE(Contains(log, " : OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD : ********\r\n"));
  EXPECT_FALSE(Contains(log, "cloud-password"));
  EXPECT_FALSE(Contains(log, "58203"));
  EXPECT_TRUE(Contains(log, " : K27305\\PROXY_SERVER : http://bob:********@proxy.example:8080\r\n"));
  EXPECT_FALSE(Contains(log, "Sup3rSecret"));
  EXPECT_TRUE(Contains(
      log, " : CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS : Port=1433;Password=********;"));
  EXPECT_FALSE(Contains(log, "x;y"));
  EXPECT_LT(log.find("OPTIONS\\LOG_VERBOSITY"), log.find("OPTIONS\\KEEP_LOGS_FOR")) << "definition order";
}

}  // namespace
}  // namespace k27305
