// The Test buttons of the settings dialogs against the stand-ins: the source test signs in to nimbra-sim over
// real HTTPS and lists the translated parameters, the connection test opens the stand-in database; both use
// the values shown, not the stored ones, and never block the window.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>

#include "ui/common_config_connection.h"
#include "ui/custom_config.h"
#include "ui/setting_fields.h"
#include "window_fixture.h"

namespace k27305::testing {
namespace {

// Exercises the Test buttons of the source settings dialog and of the database connection dialog:
// values are typed into the fields, the test is started and each dialog's TestFinished signal is
// awaited, with its first argument as the outcome. TypeInto writes into a field's editor, treating
// secret fields and text fields separately, so the tests test with the values shown and can then
// check that the stored configuration did not change. SourceTestButton builds its own application,
// configuration and log and shares one lazily built platform simulator across its tests;
// ConnectionTestButton builds on WindowTest and runs once per database layout.
void TypeInto(SettingsDialog& dialog, const char* key, const QString& text) {
  SettingField* field = dialog.Form().Field(key);
  // An ASSERT here ends only this helper, not the calling test; the test goes on and its later
  // checks fail.
  ASSERT_NE(field, nullptr) << key;
  if (auto* secret = dynamic_cast<SecretField*>(field)) {
    secret->Edit()->setText(text);
  } else {
    // Any field that is not a secret field must be a text field; the cast to a reference throws
    // std::bad_cast otherwise.
    dynamic_cast<TextField&>(*field).Edit()->setText(text);
  }
}

class SourceTestButton : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    DefineProgramConfiguration();
    UseLog(folder_.Path(), 0);
    AppMsgBox().SilentOperation(false);
    // The configuration is pointed at a file in the temporary folder, so that nothing outside it
    // is written.
    AppConfig().path(folder_.File("Corvane_Tessary_K27305_Interface.xml"));
  }
  void TearDown() override {
    AppLog().closeLog();
    AppLog().Enabled(false);
  }

  static NimbraSim& Sim() {
    // A function-local static is built on first use and shared by every test in the process, so
    // its request log keeps growing; the test that counts requests reads the size before acting.
    static NimbraSim sim(TestTenant());
    return sim;
  }

  static void Type(CustomConfig& dialog, const char* key, const QString& text) {
    TypeInto(dialog, key, text);
  }

  // Runs the test and waits for its outcome.
  static bool RunTest(CustomConfig& dialog) {
    QSignalSpy finished(&dialog, &CustomConfig::TestFinished);
    dialog.Test();
    // Checked right after Test() returns: the test runs in the background while the window stays
    // usable.
    EXPECT_TRUE(dialog.Testing());
    EXPECT_TRUE(finished.wait(60000));
    // No signal within 60 s counts as failure; otherwise the first argument of the first emission
    // is the outcome.
    return !finished.isEmpty() && finished.front().front().toBool();
  }

  TempFolder folder_{"k27305-source-test"};
  ScriptedBoxes boxes_;
};

TEST_F(SourceTestButton, SignsInAndListsTheParametersThePlatformTranslates) {
  UseCloud(Sim());
  CustomConfig dialog;
  ASSERT_TRUE(RunTest(dialog));
  const std::string status = dialog.TestStatus()->text().toStdString();
  EXPECT_EQ(status.rfind("Login Successful; ", 0), 0u) << status;
  const QAbstractItemModel& parameters = *dialog.tblParameters()->model();
  ASSERT_GT(parameters.rowCount(), 0);
  // The count in the status text must be exactly the number of rows in the table.
  EXPECT_EQ(status, "Login Successful; " + std::to_string(parameters.rowCount()) + " parameters translated");
  EXPECT_EQ(parameters.index(0, 0).data().toString().toStdString(), "Parameter 1");
  // Typing into the find field filters the same model: fewer than 20 rows remain, but at least
  // one.
  dialog.txtFind()->setText("parameter 1");
  EXPECT_LT(parameters.rowCount(), 20);
  EXPECT_GT(parameters.rowCount(), 0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(SourceTestButton, UsesTheValuesShownWithoutStoringThem) {
  // The account here has a password that mixes characters such as &, = and spaces.
  UseCloud(Sim(), "lab.user@acme.test", "Lab&Pass=1 +x");
  // Read before the dialog exists, so it can later be compared with what the dialog leaves stored.
  const std::string stored_password = AppConfig().item("K27305\\NIMBRA_PWD");
  CustomConfig dialog;
  Type(dialog, "K27305\\NIMBRA_PWD", "not the password");
  EXPECT_FALSE(RunTest(dialog));
  EXPECT_EQ(dialog.TestStatus()->text().toStdString(),
            "Login failed: the Nimbra platform refused the account");
  EXPECT_EQ(dialog.tblParameters()->model()->rowCount(), 0);
  // A failed test with a typed password leaves the stored one untouched.
  EXPECT_EQ(AppConfig().item("K27305\\NIMBRA_PWD"), stored_password);

  Type(dialog, "K27305\\NIMBRA_PWD", "");
  EXPECT_TRUE(RunTest(dialog)) << "an empty field tests with the stored password";
}

TEST_F(SourceTestButton, AnEntryThatIsRefusedSendsNoRequest) {
  UseCloud(Sim());
  const std::size_t requests = Sim().RequestLog().size();
  CustomConfig dialog;
  // This entry is refused by validation before any request is made.
  Type(dialog, "K27305\\NIMBRA_URL", "https://acme.nimbra.test");
  QSignalSpy finished(&dialog, &CustomConfig::TestFinished);
  dialog.Test();
  // False immediately: the refused entry never starts a test.
  EXPECT_FALSE(dialog.Testing());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].title, "Validation failed");
  // Gives any queued TestFinished 200 ms to arrive before asserting that none came.
  QTest::qWait(200);
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_EQ(Sim().RequestLog().size(), requests);
}

// The sign-in answers after a minute; Cancel ends the test long before, and the window kept answering.
TEST_F(SourceTestButton, CancelGivesUpASlowSignIn) {
  // The simulator holds its token answer back for 60000 ms, long past the 30 s given to Cancel
  // below.
  NimbraSim slow(TestTenant({"--slow-ms", "/connect/token=60000"}));
  UseCloud(slow);
  CustomConfig dialog;
  QSignalSpy finished(&dialog, &CustomConfig::TestFinished);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  dialog.Test();
  // Half a second lets the sign-in request get under way before it is cancelled.
  QTest::qWait(500);
  EXPECT_TRUE(dialog.Testing());
  EXPECT_TRUE(dialog.btnCancelTest()->isEnabled());
  dialog.CancelTest();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(finished.front().front().toBool());
  EXPECT_EQ(dialog.TestStatus()->text().toStdString(), "The test was cancelled.");
  EXPECT_FALSE(dialog.Testing());
  EXPECT_TRUE(dialog.btnTest()->isEnabled());
  // More than ten 20 ms ticks show the event loop kept running throughout the test.
  EXPECT_GT(ticks, 10);
}

class ConnectionTestButton : public WindowTest {
 protected:
  // Same contract as the source test's RunTest: false when no TestFinished arrives within 60 s.
  static bool RunTest(CommonConfigConnection& dialog) {
    QSignalSpy finished(&dialog, &CommonConfigConnection::TestFinished);
    dialog.Test();
    EXPECT_TRUE(dialog.Testing());
    EXPECT_TRUE(finished.wait(60000));
    return !finished.isEmpty() && finished.front().front().toBool();
  }
  static void Type(CommonConfigConnection& dialog, const char* key, const QString& text) {
    TypeInto(dialog, key, text);
  }
};

TEST_P(ConnectionTestButton, OpensTheStandInWithTheTypedPasswordAndStoresNothing) {
  CommonUI window;
  CommonConfigConnection dialog(&window);
  // Only the password is typed; every other field keeps what the configuration holds.
  dialog.txtPassword()->setText(QString::fromStdString(Db().Password()));
  ASSERT_TRUE(RunTest(dialog));
  EXPECT_EQ(dialog.TestStatus()->text().toStdString(), "Connection to Corvane Tessary was established.");
  EXPECT_TRUE(HasLine(window, "Connection to Corvane Tessary was established."));
  EXPECT_TRUE(boxes_.Boxes().empty());
  // Testing must not create this file in the program folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("hnsp.axv")));
  // The typed password stays in the field after the test.
  EXPECT_EQ(dialog.txtPassword()->text().toStdString(), Db().Password()) << "the test does not apply";
}

TEST_P(ConnectionTestButton, AFailureShowsTheDriversErrorAndTheConfiguredValuesStay) {
  const std::string data_source = AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE");
  CommonConfigConnection dialog;
  dialog.txtPassword()->setText("not the password");
  EXPECT_FALSE(RunTest(dialog));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].prompt.rfind("Failed to connect to Corvane Tessary\r\nError :", 0), 0u);
  EXPECT_EQ(dialog.TestStatus()->text().toStdString().rfind("The connection failed: ", 0), 0u);
  // The status must not echo the password that was typed.
  EXPECT_EQ(dialog.TestStatus()->text().toStdString().find("not the password"), std::string::npos);

  // With the password cleared and a driver name typed, the failure can only come from the driver
  // shown.
  dialog.txtPassword()->clear();
  Type(dialog, "CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "No Such ODBC Driver");
  EXPECT_FALSE(RunTest(dialog)) << "the driver shown is tested, not the stored one";
  // Neither the data source nor the provider in the configuration is changed by testing other
  // values.
  EXPECT_EQ(AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE"), data_source);
  EXPECT_NE(AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER"), "No Such ODBC Driver");
}

TEST_P(ConnectionTestButton, OffersTheInstalledDrivers) {
  CommonConfigConnection dialog;
  QSignalSpy listed(&dialog, &CommonConfigConnection::DriversListed);
  // The driver list fills in the background; DriversListed marks when it is complete.
  ASSERT_TRUE(listed.wait(30000));
  const QComboBox& drivers = *dialog.Driver().Combo();
  std::vector<std::string> names;
  for (int i = 0; i < drivers.count(); ++i) names.push_back(drivers.itemText(i).toStdString());
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(drivers.currentText().toStdString(), Db().Provider()) << "the configured driver stays shown";
}

// Runs each test once per database layout, with LayoutName naming the instances.
INSTANTIATE_TEST_SUITE_P(BothLayouts, ConnectionTestButton,
                         ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305::testing
