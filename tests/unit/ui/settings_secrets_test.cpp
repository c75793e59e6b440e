// Passwords in the settings dialogs: never shown, stored protected, an empty field keeps the stored one; the
// configuration password guards switching its own protection off.

#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "config/save_configuration.h"
#include "config/secrets.h"
#include "settings_dialog_fixture.h"
#include "target/database_password.h"
#include "ui/common_config_advanced.h"
#include "ui/common_config_connection.h"
#include "ui/config_password_dialog.h"
#include "ui/custom_config.h"

namespace k27305::testing {
namespace {

// Option key that the protection test switches off; the test stores "YES" and expects "NO" once
// the right configuration password is given.
constexpr char kProtectKey[] = "OPTIONS\\PASSWORD_PROTECT_CONFIG";

// Answers the configuration-password questions in order: a text, or nothing to cancel.
class PasswordAnswers {
 public:
  // Every 10 ms the timer looks at the active modal widget; while it is a QInputDialog and answers
  // remain, the next answer is typed in and accepted, or a missing answer rejects it. Polling lets
  // the answers arrive while a modal question holds the caller.
  explicit PasswordAnswers(std::vector<std::optional<std::string>> answers) : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* question = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      // A tick with no input dialog up, or with every answer used, does nothing; a question beyond
      // the list gets no answer from here.
      if (question == nullptr || next_ >= answers_.size()) return;
      // next_ moves on before the dialog closes, so Asked counts every question answered or
      // cancelled.
      const std::optional<std::string>& answer = answers_[next_++];
      if (answer) {
        question->setTextValue(QString::fromStdString(*answer));
        question->accept();
      } else {
        question->reject();
      }
    });
    timer_.start(10);
  }
  // Compared with the number of scripted answers to prove each one was actually asked for.
  std::size_t Asked() const { return next_; }

 private:
  std::vector<std::optional<std::string>> answers_;
  std::size_t next_ = 0;
  // Declared last, so it is destroyed first and cannot fire the lambda into fields already gone.
  QTimer timer_;
};

using SettingsSecrets = SettingsDialogTest;

TEST_F(SettingsSecrets, SecretFieldsStayEmptyStoreTheProtectedFormAndKeepWhatIsStoredWhenLeftEmpty) {
  struct Case {
    const char* key;
    const char* typed;
  };
  // Keys starting with CSV belong to CommonConfigAdvanced, the others to CustomConfig, as the
  // prefix test below chooses.
  const Case cases[] = {{"K27305\\NIMBRA_PWD", "Lab&Pass=1 +x"},
                        {"K27305\\CLIENT_SECRET", "5C81D2A0-NEW"},
                        {"CSV\\CSV_EXP_PWD", "upload secret"}};
  for (const Case& c : cases) {
    AppConfig().item(c.key, ProtectSecret("old secret"));
    // The exact stored text is kept so the empty-field check can require the entry to stay byte
    // for byte, not be rewritten.
    const std::string old_stored = AppConfig().item(c.key);
    ScriptedBoxes boxes;
    std::unique_ptr<SettingsDialog> dialog;
    // rfind from position 0 can only match at the start, so this is a prefix test.
    if (std::string_view(c.key).rfind("CSV", 0) == 0) {
      dialog = std::make_unique<CommonConfigAdvanced>();
    } else {
      dialog = std::make_unique<CustomConfig>();
    }
    // dynamic_cast yields null when the key's field is not a SecretField; the ASSERT then ends the
    // test.
    auto* field = dynamic_cast<SecretField*>(dialog->Form().Field(c.key));
    ASSERT_NE(field, nullptr) << c.key;
    // Starts empty although a secret is stored, so the stored value never reaches the edit.
    EXPECT_TRUE(field->Edit()->text().isEmpty()) << c.key;
    EXPECT_EQ(field->Edit()->echoMode(), QLineEdit::Password) << c.key;

    dialog->DispatchKey("check");
    EXPECT_EQ(AppConfig().item(c.key), old_stored) << c.key << ": an empty field keeps the stored secret";

    // The typed values hold blanks, '&', '=' and '+', which must survive protection and come back
    // unchanged.
    field->Edit()->setText(c.typed);
    dialog->DispatchKey("save");
    const std::string stored = AppConfig().item(c.key);
    EXPECT_TRUE(IsProtectedSecret(stored)) << c.key;
    EXPECT_EQ(RevealSecret(stored), std::optional<std::string>(c.typed)) << c.key;
    EXPECT_TRUE(field->Edit()->text().isEmpty()) << c.key << ": the field is emptied once applied";
    // Reads the configuration file from disk: the typed text must not appear there in plain form.
    EXPECT_EQ(ReadWholeFile(AppConfig().path()).find(c.typed), std::string::npos) << c.key;
    EXPECT_TRUE(boxes.Saw("Saved successfully")) << c.key;
  }
}

TEST_F(SettingsSecrets, DatabasePasswordGoesToTheProtectedPasswordFileOnly) {
  // Points the program folder at the temporary folder, where hnsp.axv is expected to be written.
  AppFlags().ProgramFolder = folder_.Path();
  ScriptedBoxes boxes;
  CommonConfigConnection dialog;
  EXPECT_TRUE(dialog.txtPassword()->text().isEmpty());
  EXPECT_EQ(dialog.txtPassword()->echoMode(), QLineEdit::Password);
  dialog.DispatchKey("check");
  // Checked right after applying an empty field, so no file may exist yet.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("hnsp.axv"))) << "an empty field writes no file";

  dialog.txtPassword()->setText("Db pass;word=1");
  dialog.DispatchKey("save");
  const std::string file = folder_.File("hnsp.axv");
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadDatabasePasswordFile(file), "Db pass;word=1");
  // The file must not hold the password in plain form; only ReadDatabasePasswordFile recovers it.
  EXPECT_EQ(ReadWholeFile(file).find("Db pass"), std::string::npos);
  // Masking with perms::all keeps only permission bits; exactly owner read and write means group
  // and others get nothing.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(dialog.txtPassword()->text().isEmpty());
  EXPECT_EQ(ReadWholeFile(AppConfig().path()).find("Db pass"), std::string::npos);
  // DatabasePassword reads the stored password back, so the written file is what the program uses.
  EXPECT_EQ(DatabasePassword(), "Db pass;word=1");
}

TEST_F(SettingsSecrets, SwitchingProtectionOffNeedsTheConfigurationPassword) {
  // The configuration password is stored hashed, and protection starts on.
  AppConfig().item(kConfigPasswordKey, HashConfigPassword("right-pass"));
  AppConfig().item(kProtectKey, "YES");
  struct Case {
    std::vector<std::optional<std::string>> answers;
    const char* stored;
    bool told_invalid;
  };
  // Cancelling at once leaves YES with no warning; a wrong answer warns and asks again, so a
  // cancel after it still leaves YES, while the right answer after it stores NO.
  const Case cases[] = {
      {{std::nullopt}, "YES", false},
      {{"wrong", std::nullopt}, "YES", true},
      {{"wrong", "right-pass"}, "NO", true},
  };
  for (const Case& c : cases) {
    ScriptedBoxes boxes;
    CommonConfigAdvanced dialog;
    Enter(dialog, kProtectKey, "off");
    PasswordAnswers answers(c.answers);
    dialog.DispatchKey("check");
    // Equal to the scripted count, so a wrong password leads to another question rather than
    // ending the check.
    EXPECT_EQ(answers.Asked(), c.answers.size());
    EXPECT_EQ(AppConfig().item(kProtectKey), c.stored);
    EXPECT_EQ(boxes.Saw("Provided Current Password is invalid"), c.told_invalid);
    // AppConfig keeps its values between rounds, so protection is switched back on for the next
    // case.
    AppConfig().item(kProtectKey, "YES");
  }
}

TEST_F(SettingsSecrets, ConfigurationPasswordChangesOnlyWithTheCurrentOneAndTwoEqualEntries) {
  struct Case {
    const char* current;
    const char* chosen;
    const char* repeated;
    const char* refusal;  // nullptr: changed
  };
  // Each refusal case breaks one rule only: a wrong current password, differing new entries, or
  // "abcd" with 4 characters against the minimum of 5.
  const Case cases[] = {
      {"wrong", "new-pass", "new-pass", "Provided Current Password is invalid"},
      {"58203", "new-pass", "new-pasS", "New passwords do not match."},
      {"58203", "abcd", "abcd", "Password must be at least 5 characters long."},
      {"58203", "new-pass", "new-pass", nullptr},
  };
  for (const Case& c : cases) {
    // Reset each round to the plain text 58203, which the dialog accepts as the current password,
    // so the check also handles an unhashed stored value.
    AppConfig().item(kConfigPasswordKey, "58203");
    ScriptedBoxes boxes;
    ConfigPasswordDialog dialog;
    dialog.txtCurrent()->setText(c.current);
    dialog.txtNew()->setText(c.chosen);
    dialog.txtConfirm()->setText(c.repeated);
    // accept runs the check directly on the filled fields.
    dialog.accept();
    const std::string stored = AppConfig().item(kConfigPasswordKey);
    if (c.refusal != nullptr) {
      // Exactly one box per refusal, always titled "Unable to change password", and the stored
      // value stays 58203.
      ASSERT_EQ(boxes.Boxes().size(), 1u) << c.refusal;
      EXPECT_EQ(boxes.Boxes()[0].prompt, c.refusal);
      EXPECT_EQ(boxes.Boxes()[0].title, "Unable to change password");
      EXPECT_EQ(stored, "58203");
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
      // On success the new password is stored as a hash that verifies against new-pass, and the
      // new-password field is emptied.
      EXPECT_TRUE(IsConfigPasswordHash(stored));
      EXPECT_TRUE(VerifyConfigPassword(stored, "new-pass"));
      EXPECT_TRUE(dialog.txtNew()->text().isEmpty());
    }
  }
}

}  // namespace
}  // namespace k27305::testing
