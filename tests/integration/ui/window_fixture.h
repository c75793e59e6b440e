/*
 * Builds each main-window test around its own temporary program folder, the database chosen by the
 * test's layout parameter and one simulated cloud tenant, with an interface configuration written
 * into that folder. SetUp has to run before any window is built: it points the log, the program
 * folder and the configuration at the temporary folder, and turns silent mode off so ScriptedBoxes
 * can record and answer the message boxes. Tests drive the window through Trigger, answer its
 * dialogs with ModalAnswer objects, and check results through HasLine and HasLineStarting on the
 * activity list. TearDown resets the process flags and closes and disables the log.
 */
#pragma once
// The main window against the stand-ins: the "test" data set of the database stand-in and a nimbra-sim tenant
// that feeds it.

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTimeEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "log/app_log.h"
#include "support/nimbra_sim.h"
#include "support/program_setup.h"
#include "support/qt_test_support.h"
#include "support/scripted_boxes.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "support/test_tenant.h"
#include "ui/activity_list_model.h"
#include "ui/common_ui.h"
#include "ui/common_ui_date_picker.h"
#include "ui/qt_text.h"
#include "util/process_flags.h"

namespace k27305::testing {

class WindowTest : public ::testing::TestWithParam<DbLayout> {
 protected:
  // TZ is set to UTC once for the whole suite, before any test runs, so date and time conversions
  // do not depend on the zone of the machine running the tests.
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void SetUp() override {
    OffscreenApplication();
    UseDatabase(Db());
    UseCloud(Cloud());
    UseLog(folder_.Path(), 5);
    AppFlags().ProgramFolder = folder_.Path();
    AppMsgBox().SilentOperation(false);
    AppConfig().path(folder_.File("Corvane_Tessary_K27305_Interface.xml"));
    // Both recovery settings allow 2 attempts with 0 seconds between them. Password prompts are
    // off and the date window is shown. A test that needs a different value sets that item itself
    // after SetUp and before it builds its window.
    for (const auto& [key, value] : {std::pair{"SOURCE\\RECOVERY\\ATTEMPTS", "2"},
                                     {"SOURCE\\RECOVERY\\SECONDS", "0"},
                                     {"TARGET\\RECOVERY\\ATTEMPTS", "2"},
                                     {"TARGET\\RECOVERY\\SECONDS", "0"},
                                     {"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"},
                                     {"K27305\\QUILLET", "FALSE"},
                                     {"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "NO"},
                                     {"OPTIONS\\PASSWORD_PROTECT_CONFIG", "NO"},
                                     {"OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI", "FALSE"},
                                     {"CORVANETESSARY\\G2_INDIRECT_TYPE", "FALSE"},
                                     {"OPTIONS\\NOIU\\LIMITFACILITY", ""}}) {
      AppConfig().item(key, value);
    }
  }
  void TearDown() override {
    // Assigning a fresh ProcessFlags undoes the ProgramFolder set in SetUp, so the next test does
    // not inherit this test's folder.
    AppFlags() = ProcessFlags{};
    AppLog().closeLog();
    AppLog().Enabled(false);
  }

  TessaryDb& Db() const { return StandIn(GetParam()); }
  // The function-local static creates one simulated tenant for the whole process, and every test
  // that uses this version shares it. A subclass that overrides Cloud gets its own static and so
  // its own tenant.
  virtual NimbraSim& Cloud() const {
    static NimbraSim sim(TestTenant());
    return sim;
  }

  // Answers the date-range window with the tenant's days.
  static std::unique_ptr<ModalAnswer> AnswerDatesWithTheTenantsDays() {
    return ModalAnswer::For<CommonUIDatePicker>([](CommonUIDatePicker& picker) {
      // Both ends are set before the key is dispatched, so the picker is answered with the range
      // from 9 to 12 March 2024.
      picker.dtStart()->setDateTime(ToWallClock(DateTime::FromParts(2024, 3, 9)));
      picker.dtEnd()->setDateTime(ToWallClock(DateTime::FromParts(2024, 3, 12)));
      picker.DispatchKey("wizard");
    });
  }

  static void Trigger(const CommonUI& window, const char* item) {
    // The action is looked up by object name. An ASSERT inside this void helper returns only from
    // the helper: the test is marked failed, but the caller goes on to its next line.
    auto* action = window.findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
  }

  static bool HasLine(const CommonUI& window, const std::string& line) {
    const std::vector<std::string>& lines = window.ActivityModel()->Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static bool HasLineStarting(const CommonUI& window, const std::string& start) {
    const std::vector<std::string>& lines = window.ActivityModel()->Lines();
    // rfind starting at position 0 can only match at the start of the line, so this is a prefix
    // test.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  }

  // Each test gets a fresh folder, which SetUp uses as the program folder, the log location and
  // the place for the configuration file.
  TempFolder folder_{"k27305-window"};
  // Records the message boxes the window shows and answers them in turn from what tests place with
  // Queue.
  ScriptedBoxes boxes_;
};

}  // namespace k27305::testing
