// The help window: pages with links, back and forward, a missing topic, and a page for every topic the
// windows use.

#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <filesystem>

#include "start/help_file.h"
#include "support/qt_test_support.h"
#include "support/recorded_boxes.h"
#include "support/temp_folder.h"
#include "ui/help_topics.h"

namespace k27305::testing {
namespace {

// Writes two pages before pointing the help file at the folder: the contents page 12036 links to
// 12059, and TearDown clears the help file so later tests do not use this folder.
class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    WriteWholeFile(
        folder_.File("12036.html"),
        "<html><head><title>Contents</title></head><body><a href=\"12059.html\">Picker</a></body></html>");
    WriteWholeFile(folder_.File("12059.html"),
                   "<html><head><title>Variable Picker</title></head><body>Tick variables.</body></html>");
    SetHelpFile(folder_.Path());
  }
  void TearDown() override { SetHelpFile(""); }

  TempFolder folder_{"k27305-help"};
  QWidget owner_;
};

TEST_F(HelpWindowTest, ShowsATopicFollowsLinksAndGoesBackAndForward) {
  // The window is created as a child of owner_, which is how findChild finds it below.
  ASSERT_TRUE(ShowHelpTopic(&owner_, "12036"));
  auto* help = owner_.findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(std::filesystem::path(help->CurrentPage().toStdString()).filename(), "12036.html");
  // The title is "K27305 Help - " followed by the page's own title element.
  EXPECT_EQ(help->windowTitle().toStdString(), "K27305 Help - Contents");

  // A click on the link.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  QTextBrowser& browser = *help->Browser();
  QTextCursor link = browser.document()->find("Picker");
  // setPosition collapses the selection to a point two characters into "Picker", so the click
  // lands inside the link text rather than on its edge.
  link.setPosition(link.selectionStart() + 2);
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, browser.cursorRect(link).center());
  EXPECT_EQ(std::filesystem::path(help->CurrentPage().toStdString()).filename(), "12059.html");
  // The navigation actions are found by their object names.
  auto* back = help->findChild<QAction*>("back");
  auto* forward = help->findChild<QAction*>("forward");
  EXPECT_TRUE(back->isEnabled());
  back->trigger();
  EXPECT_EQ(std::filesystem::path(help->CurrentPage().toStdString()).filename(), "12036.html");
  EXPECT_TRUE(forward->isEnabled());
  forward->trigger();
  EXPECT_EQ(std::filesystem::path(help->CurrentPage().toStdString()).filename(), "12059.html");

  // A second topic reuses the window.
  ASSERT_TRUE(ShowHelpTopic(&owner_, "12036"));
  // A second topic request reuses the window: still one HelpWindow child.
  EXPECT_EQ(owner_.findChildren<HelpWindow*>().size(), 1);
}

TEST_F(HelpWindowTest, ATopicWithoutAPageSaysSo) {
  RecordedBoxes boxes;
  // A topic without a page returns false, shows one box and creates no window.
  EXPECT_FALSE(ShowHelpTopic(&owner_, "no-such-topic"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].prompt, "Unable to display help");
  EXPECT_EQ(owner_.findChild<HelpWindow*>(), nullptr);
}

// The help pages are written beside the code: every topic a menu, a window or a box can show needs its page.
TEST(HelpPages, EveryTopicTheWindowsUseHasAPage) {
  // The pages are checked in the help folder under K27305_SOURCE_DIR, not in a temp folder.
  const std::filesystem::path folder = std::filesystem::path(K27305_SOURCE_DIR) / "help";
  for (const std::string_view topic : HelpTopicsInUse()) {
    // Each topic needs a file named topic.html; the streamed text names the missing one.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / (std::string(topic) + ".html")))
        << "help/" << topic << ".html is missing";
  }
}

}  // namespace
}  // namespace k27305::testing
