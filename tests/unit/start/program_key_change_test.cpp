/*
 * Tests the change of the program's cipher key. SetUp writes a configuration with enciphered
 * secrets and two database password files under the built-in key, then records in before_ what a
 * starting program reads. Started rebuilds the configuration the way a start does. Stored turns
 * that configuration into a map of plain values, so a value that no longer opens simply drops out
 * of the map. Change runs ChangeProgramKey with a step callback that can throw, which stands for a
 * stop after that step. Every test compares against the before_ snapshot, so SetUp must finish all
 * its writes before it takes it.
 */
#include "start/program_key_change.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/program_key.h"
#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "start/configuration_keys.h"
#include "support/temp_folder.h"
#include "target/database_password.h"
#include "util/clock.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempFolder;

// Everything that is stored under the program key, as a program reads it: the secret settings, a plain
// setting of the enciphered data part, and the password files of the parent and the program folder.
using StoredValues = std::map<std::string, std::string>;

// Stored reveals each of these settings. A secret that fails to open is left out of the map, so
// any loss shows up as a difference from before_.
const std::vector<std::string> kSecretSettings = {
    "K27305\\NIMBRA_PWD", "CSV\\CSV_EXP_PWD", "K27305\\CLIENT_SECRET",
    "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DEFAULT_PASSWORD"};

class ProgramKeyChange : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key variable is saved for TearDown and then cleared, so that SetUp enciphers under the
    // built-in key; the first test checks for kBuiltIn before it changes anything.
    if (const char* key = std::getenv(kCipherKeyEnvironmentVariable)) saved_key_ = key;
    ::unsetenv(kCipherKeyEnvironmentVariable);
    // ProgramFolder is process-wide state. It is saved here and restored in TearDown so that later
    // tests see the folder they expect.
    saved_program_folder_ = AppFlags().ProgramFolder;
    fs::create_directories(program_folder_);
    AppFlags().ProgramFolder = program_folder_;

    QENConfiguration config;
    Define(config);
    config.item("K27305\\NIMBRA_PWD", ProtectSecret("cloud pw;{x}"));
    config.item("CSV\\CSV_EXP_PWD", ProtectSecret("upload pw"));
    config.item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DEFAULT_PASSWORD", ProtectSecret("qen pw"));
    config.item("K27305\\NIMBRA_USERNAME", "lab user");
    // Started turns encryption back on only when this option reads exactly "YES", so without it
    // the stored values would be read without encryption.
    config.item("OPTIONS\\ENCRYPT_PROTECT_CONFIG", "YES");
    config.EncryptData(true);
    ASSERT_TRUE(config.SaveConfig());
    // The two files hold different text, one naming each folder, so the map tells the parent's
    // file apart from the program folder's file.
    for (const std::string& folder : {site_folder_, program_folder_}) {
      WriteDatabasePasswordFile(folder + "/" + std::string(kDatabasePasswordFileName), "db pw of " + folder);
    }
    before_ = Stored();
    // Checking the full count makes sure the snapshot really holds every value; a snapshot missing
    // one would let a later loss of that value pass unnoticed.
    ASSERT_EQ(before_.size(), 7u);
  }
  void TearDown() override {
    AppFlags().ProgramFolder = saved_program_folder_;
    // The variable is restored only if it was set before the test, because tests that set it clear
    // it again themselves.
    if (saved_key_) ::setenv(kCipherKeyEnvironmentVariable, saved_key_->c_str(), 1);
  }

  void Define(QENConfiguration& config) const {
    DefineConfigurationTree(config, DefaultClock());
    // Pointing the path into the temporary program folder keeps every configuration write inside
    // the test's own folder.
    config.path(program_folder_ + "/Corvane_Tessary_K27305_Interface.xml");
  }

  // The configuration as a start reads it, so that a change works on what a program would have.
  std::unique_ptr<QENConfiguration> Started() const {
    auto config = std::make_unique<QENConfiguration>();
    Define(*config);
    // A failed read throws instead of returning an empty configuration, so it is never mistaken
    // for the empty map Stored returns when the file does not decipher.
    if (!config->ReadConfig()) throw std::runtime_error("configuration not read");
    config->EncryptData(config->item("OPTIONS\\ENCRYPT_PROTECT_CONFIG") == "YES");
    return config;
  }

  // What a program starting now reads; a value that does not open is missing.
  StoredValues Stored() const {
    StoredValues values;
    const auto config = Started();
    // When the whole file cannot be deciphered, an empty map is returned; the test that moves the
    // key file away relies on this.
    if (config->FileUndecipherable()) return values;
    for (const std::string& key : kSecretSettings) {
      // RevealSecret gives an empty optional for a value that does not open, and that setting is
      // then left out of the map.
      if (auto plain = RevealSecret(config->item(key))) values[key] = *plain;
    }
    values["K27305\\NIMBRA_USERNAME"] = config->item("K27305\\NIMBRA_USERNAME");
    for (const std::string& file : DatabasePasswordFiles(program_folder_)) {
      // A password file that cannot be read is skipped without error, following the same rule as a
      // secret that does not open.
      try {
        values[file] = ReadDatabasePasswordFile(file);
      } catch (const std::exception&) {
      }
    }
    return values;
  }

  // With the default nullopt, no step compares equal, so the change runs to its end. Otherwise the
  // callback throws after the named step, leaving the change part done.
  void Change(std::optional<KeyChangeStep> stop_after = std::nullopt) {
    const auto config = Started();
    ChangeProgramKey(*config, program_folder_, [&](KeyChangeStep step, const std::string&) {
      if (step == stop_after) throw std::runtime_error("the machine went down");
    });
  }

  // Members are initialised in declaration order, so root_ must come before site_folder_, and
  // site_folder_ before program_folder_, which are built from it.
  TempFolder root_;
  std::string site_folder_ = root_.File("site");
  std::string program_folder_ = site_folder_ + "/program";
  std::optional<std::string> saved_key_;
  std::string saved_program_folder_;
  StoredValues before_;
};

TEST_F(ProgramKeyChange, EveryStoredSecretReadsBackTheSameUnderTheNewKey) {
  // The raw file text is kept so the test can prove the file really was rewritten, not merely read
  // back the same.
  const std::string file_before = ReadWholeFile(program_folder_ + "/Corvane_Tessary_K27305_Interface.xml");
  EXPECT_EQ(CurrentCipherKeySource(), CipherKeySource::kBuiltIn);

  Change();

  EXPECT_EQ(CurrentCipherKeySource(), CipherKeySource::kKeyFile);
  // The new key file may be read and written only by its owner.
  EXPECT_EQ(fs::status(CipherKeyFilePath()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_GE(CipherKeyText().size(), 40u);
  // The copy of the previous key is gone once the change has finished.
  EXPECT_FALSE(fs::exists(PreviousCipherKeyFilePath()));
  EXPECT_FALSE(KeyChangeUnfinished());
  EXPECT_EQ(Stored(), before_);
  EXPECT_NE(ReadWholeFile(program_folder_ + "/Corvane_Tessary_K27305_Interface.xml"), file_before);

  // Nothing opens with the built-in key any more: everything really was enciphered again.
  fs::rename(CipherKeyFilePath(), CipherKeyFilePath() + ".away");
  EXPECT_TRUE(Stored().empty());
  // The key file is moved back so that the second change starts from a key file rather than from
  // the built-in key.
  fs::rename(CipherKeyFilePath() + ".away", CipherKeyFilePath());

  // A second change goes from a key file to another one.
  const std::string first_key = CipherKeyText();
  Change();
  EXPECT_NE(CipherKeyText(), first_key);
  EXPECT_EQ(Stored(), before_);
}

// Whichever step the change stops after, a program starting then reads everything it read before, and
// running the change again finishes it.
TEST_F(ProgramKeyChange, AChangeThatStopsHalfWayLosesNothingAndCanBeFinished) {
  // All four steps run in one fixture, so every step after the first interrupts a change that
  // starts from the key file the previous iteration's finished run left behind.
  const KeyChangeStep steps[] = {KeyChangeStep::kPreviousKeyKept, KeyChangeStep::kNewKeyWritten,
                                 KeyChangeStep::kConfigurationRewritten,
                                 KeyChangeStep::kPasswordFileRewritten};
  for (const KeyChangeStep step : steps) {
    // The step number is attached to any failure inside this iteration, so a failure names the
    // step that caused it.
    SCOPED_TRACE("stopped after step " + std::to_string(static_cast<int>(step)));
    EXPECT_THROW(Change(step), std::runtime_error);
    // After a stop the change is still marked unfinished, yet Stored on the next line must still
    // match before_.
    EXPECT_TRUE(KeyChangeUnfinished());
    EXPECT_EQ(Stored(), before_);

    Change();
    EXPECT_FALSE(KeyChangeUnfinished());
    EXPECT_EQ(Stored(), before_);
  }
}

TEST_F(ProgramKeyChange, ASecretThatDoesNotOpenStopsTheChangeBeforeAnythingIsWritten) {
  ::setenv(kCipherKeyEnvironmentVariable, "some other installation", 1);
  // This secret is protected under another key and then the variable is cleared, so the built-in
  // key the change reads with cannot open it.
  const std::string foreign = ProtectSecret("foreign");
  ::unsetenv(kCipherKeyEnvironmentVariable);
  {
    // The scope ends before the change runs, so this configuration object is destroyed before
    // Change reads the file anew.
    const auto config = Started();
    config->item("K27305\\NIMBRA_PWD", foreign);
    ASSERT_TRUE(config->SaveConfig());
  }
  const std::string file_before = ReadWholeFile(program_folder_ + "/Corvane_Tessary_K27305_Interface.xml");
  try {
    Change();
    FAIL() << "the change went on";
  } catch (const std::runtime_error& error) {
    // The error must name the setting that failed to open, so the operator knows which value to
    // fix.
    EXPECT_NE(std::string(error.what()).find("K27305\\NIMBRA_PWD"), std::string::npos) << error.what();
  }
  // Nothing may have been written: there is no key file, no unfinished mark, and the configuration
  // file is byte for byte the same.
  EXPECT_FALSE(fs::exists(CipherKeyFilePath()));
  EXPECT_FALSE(KeyChangeUnfinished());
  EXPECT_EQ(ReadWholeFile(program_folder_ + "/Corvane_Tessary_K27305_Interface.xml"), file_before);
}

TEST_F(ProgramKeyChange, AKeyFromTheEnvironmentIsNotChangedBehindItsBack) {
  ::setenv(kCipherKeyEnvironmentVariable, "kept by the service manager", 1);
  try {
    Change();
    FAIL() << "the change went on";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(kCipherKeyEnvironmentVariable), std::string::npos)
        << error.what();
  }
  ::unsetenv(kCipherKeyEnvironmentVariable);
  // The refusal happens before any key file is created.
  EXPECT_FALSE(fs::exists(CipherKeyFilePath()));
}

}  // namespace
}  // namespace k27305
