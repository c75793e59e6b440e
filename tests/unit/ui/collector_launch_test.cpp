// The collector dialog's launch button: the program path, its argument, a missing program and an id that
// would lead out of the program folder. (Reading the collectors needs the database: see the integration
// tests.)

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "support/program_setup.h"
#include "support/qt_test_support.h"
#include "support/scripted_boxes.h"
#include "support/temp_folder.h"
#include "ui/common_config_collector.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Registers itself as the activity sink while it lives and unregisters when destroyed, so every
// activity line reported during a test lands in lines. As the last fixture member, it is built
// after the folder and the scripted boxes and destroyed before them.
class CapturedLines : public ActivitySink {
 public:
  CapturedLines() { SetActivitySink(this); }
  ~CapturedLines() override { SetActivitySink(nullptr); }
  void AddActivityLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class CollectorLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    DefineProgramConfiguration();
    UseLog(folder_.Path(), 1);
    // Message boxes are presented instead of silenced, so the tests can check their texts.
    AppMsgBox().SilentOperation(false);
    // The collector id key is created empty when it is absent, so Launch can set it and TearDown
    // can clear it.
    if (!AppConfig().ItemExists("COLLECTOR_OPTIONS\\COLLECTOR_ID")) {
      AppConfig().DefineTree("COLLECTOR_OPTIONS\\COLLECTOR_ID", "");
    }
    // Reading the collectors fails at once: the dialog is about the launch here.
    AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "9");
  }
  void TearDown() override {
    // Clearing the id and resetting ProcessFlags keeps one test's program folder and collector
    // from reaching the next.
    AppConfig().item("COLLECTOR_OPTIONS\\COLLECTOR_ID", "");
    AppFlags() = ProcessFlags{};
    AppLog().closeLog();
    AppLog().Enabled(false);
  }

  // A collector program that writes its arguments into a file.
  void WriteCollectorProgram(const std::string& id) {
    // The script is named q followed by the id, inside the collector folder; it writes each
    // argument on its own line into arguments.txt, and mode 0755 makes it executable.
    std::filesystem::create_directories(folder_.File("collector"));
    const std::string path = folder_.File("collector/q" + id);
    WriteWholeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder_.File("arguments.txt") + "'\n");
    ::chmod(path.c_str(), 0755);
  }

  void Launch(const std::string& id) {
    // The id is stored before the dialog is built, and the launch frame must be visible once
    // loading has ended.
    AppConfig().item("COLLECTOR_OPTIONS\\COLLECTOR_ID", id);
    CommonConfigCollector dialog;
    QSignalSpy loaded(&dialog, &CommonConfigCollector::LoadFinished);
    // Loading ends with LoadFinished; the test waits up to ten seconds for it before pressing the
    // button.
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(dialog.Frame1()->isHidden());
    dialog.findChild<QPushButton*>("btnLaunch")->click();
  }

  TempFolder folder_{"k27305-collector"};
  ScriptedBoxes boxes_;
  CapturedLines captured_;
};

TEST_F(CollectorLaunchTest, StartsTheProgramOfTheConfiguredIdWithTheArgumentVisible) {
  AppFlags().ProgramFolder = folder_.Path();
  WriteCollectorProgram("K27305");
  Launch("K27305");
  // The program runs as a separate process, so the test polls up to ten seconds for its output
  // file; the single argument written must be VISIBLE.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadWholeFile(folder_.File("arguments.txt")).empty(); }, 10000));
  EXPECT_EQ(ReadWholeFile(folder_.File("arguments.txt")), "VISIBLE\n");
  EXPECT_NE(std::find(captured_.lines.begin(), captured_.lines.end(), "Starting Collector"),
            captured_.lines.end());
}

TEST_F(CollectorLaunchTest, AMissingProgramOrAnIdLeadingOutOfTheFolderIsReportedAndNothingStarts) {
  AppFlags().ProgramFolder = folder_.Path();
  WriteCollectorProgram("K27305");
  // Three ids are tried: an unknown one, a relative path that climbs back into the collector
  // folder, and one carrying a space and an option. Each is reported with the full path built from
  // it, and none may run the existing program. id is a std::string copy because the braced list
  // holds const char*.
  for (const std::string id : {"K99999", "../collector/qK27305", "K27305 --shell"}) {
    captured_.lines.clear();
    Launch(id);
    const std::string expected =
        "Unable to launch " + folder_.Path() + "/collector/q" + id + ", program not available";
    EXPECT_NE(std::find(captured_.lines.begin(), captured_.lines.end(), expected), captured_.lines.end())
        << id;
  }
  // A started process would get 200 ms to write; the file must still be empty.
  QTest::qWait(200);
  EXPECT_TRUE(ReadWholeFile(folder_.File("arguments.txt")).empty());
}

TEST_F(CollectorLaunchTest, WithoutACollectorIdTheLaunchFrameIsHidden) {
  CommonConfigCollector dialog;
  // With no id, the frame is hidden at once, before loading ends; the database type set in SetUp
  // makes loading fail with this box.
  EXPECT_TRUE(dialog.Frame1()->isHidden());
  QSignalSpy loaded(&dialog, &CommonConfigCollector::LoadFinished);
  ASSERT_TRUE(loaded.wait(10000));
  EXPECT_TRUE(boxes_.Saw("Unable to init Corvane Tessary Connection Manager"));
  // Without the list nothing may be applied: the stored collector would be replaced by none.
  EXPECT_FALSE(dialog.findChild<QPushButton*>("check")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("save")->isEnabled());
}

}  // namespace
}  // namespace k27305::testing
