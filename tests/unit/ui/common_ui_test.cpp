#include "ui/common_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <cstdlib>

namespace k27305 {
namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "unit_ui";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication application(argc, argv);
  return application;
}

void Fill(QListWidget& list, int lines) {
  for (int i = 0; i < lines; ++i) list.addItem(QString::number(i));
}

TEST(CommonUI, ActivityListKeepsTheLastLineSelectedAndClearsWhenFull) {
  Application();
  struct Case {
    const char* name;
    int lines_before;
    int count_after;
  };
  const Case cases[] = {
      {"empty list", 0, 1},
      {"one below the limit after adding", 19999, 20000},
      {"over the limit after adding", 20000, 0},
      {"over the limit before adding", 32001, 1},
  };
  for (const Case& c : cases) {
    CommonUI window;
    QListWidget& list = *window.lstActivityLog();
    Fill(list, c.lines_before);
    window.AddActivityLine("Starting Collector");
    EXPECT_EQ(list.count(), c.count_after) << c.name;
    if (c.count_after > 0) {
      EXPECT_EQ(list.currentRow(), c.count_after - 1) << c.name;
      EXPECT_EQ(list.currentItem()->text().toStdString(), "Starting Collector") << c.name;
    }
  }
}

}  // namespace
}  // namespace k27305
