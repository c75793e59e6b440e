#include "service/log_tail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "service/qen_nt_svc_watcher.h"
#include "service/systemctl_service_manager.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

using testing::TempFolder;
using testing::WriteWholeFile;

// Log lines as QENLoggerTXT writes them, "hh:mm:ss : message" and CR LF: 21 bytes each.
std::string Line(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "10:%02d:%02d : line %03d", (i / 60) % 60, i % 60, i);
  return text;
}
std::string LogLines(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += Line(i) + "\r\n";
  return text;
}

TEST(LogTail, SmallFileIsShownWholeNewestLineFirst) {
  const TempFolder folder("k27305-log-tail");
  std::string content = LogLines(1, 4) + "10:00:05 : going on";
  ASSERT_EQ(content.size(), 103u);
  content.resize(100);  // 100 bytes: four lines and a line still being written
  WriteWholeFile(folder.File("service.log"), content);

  const std::optional<LogTail> tail = ReadLogTail(folder.File("service.log"), 4096);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->Text(),
            "10:00:05 : going\r\n10:00:04 : line 004\r\n10:00:03 : line 003\r\n"
            "10:00:02 : line 002\r\n10:00:01 : line 001\r\n");
}

TEST(LogTail, LargerFileShowsTheTailWithoutTheCutLine) {
  const TempFolder folder("k27305-log-tail");
  const std::string content = LogLines(1, 500);
  ASSERT_EQ(content.size(), 500u * 21);
  WriteWholeFile(folder.File("big.log"), content);

  // The last 4096 bytes are 195 whole lines and the line end of line 305: that cut line is left out.
  const std::optional<LogTail> cut = ReadLogTail(folder.File("big.log"), 4096);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->lines.size(), 195u);
  EXPECT_EQ(cut->lines.front(), Line(500));
  EXPECT_EQ(cut->lines.back(), Line(306));

  // The tail starting in the middle of line 305 ("305" and its line end): left out too.
  const std::optional<LogTail> mid = ReadLogTail(folder.File("big.log"), 4100);
  ASSERT_TRUE(mid);
  ASSERT_EQ(mid->lines.size(), 195u);
  EXPECT_EQ(mid->lines.back(), Line(306));

  // A tail starting exactly at a line start keeps that line.
  const std::optional<LogTail> whole = ReadLogTail(folder.File("big.log"), 4200);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->lines.size(), 200u);
  EXPECT_EQ(whole->lines.back(), Line(301));

  // A tail shorter than one line shows nothing rather than half a line.
  const std::optional<LogTail> tiny = ReadLogTail(folder.File("big.log"), 10);
  ASSERT_TRUE(tiny);
  EXPECT_TRUE(tiny->lines.empty());
}

TEST(LogTail, LinesNewestFirst) {
  struct Case {
    const char* name;
    std::string text;
    bool first_is_cut;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", false, {}},
      {"one line", "a\r\n", false, {"a"}},
      {"unfinished last line", "a\r\nb", false, {"b", "a"}},
      {"LF only", "a\nb\n", false, {"b", "a"}},
      {"empty line kept", "a\r\n\r\nb\r\n", false, {"b", "", "a"}},
      {"cut first line", "ut\r\nb\r\n", true, {"b"}},
      {"cut and nothing else", "half a line", true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesNewestFirst(c.text, c.first_is_cut), c.lines) << c.name;
}

TEST(LogTail, MarkerFile) {
  const TempFolder folder("k27305-log-tail");
  EXPECT_FALSE(ReadMarkerFile(folder.File("missing.log_handle")));
  WriteWholeFile(folder.File("empty.log_handle"), "");
  EXPECT_FALSE(ReadMarkerFile(folder.File("empty.log_handle")));
  WriteWholeFile(folder.File("blank.log_handle"), "  \r\n");
  EXPECT_FALSE(ReadMarkerFile(folder.File("blank.log_handle")));
  WriteWholeFile(folder.File("named.log_handle"), " /var/lib/k27305/log/a.log \r\nsecond line\r\n");
  EXPECT_EQ(ReadMarkerFile(folder.File("named.log_handle")), "/var/lib/k27305/log/a.log");
}

TEST(LogTail, WatcherFollowsTheMarkerFile) {
  const TempFolder folder("k27305-log-tail");
  SystemctlServiceManager manager;  // the log view never asks it anything
  QENntSvcWatcher watcher(manager, folder.File("svc.log_handle"));
  std::string error = "unchanged";
  EXPECT_FALSE(watcher.InitLogView(error));
  EXPECT_EQ(error, "General Init must be performed before calling InitServiceControl()");
  EXPECT_FALSE(watcher.OnLogTimer()) << "no refresh before Init";
  ASSERT_TRUE(watcher.Init());

  // No marker file: the box is emptied, no message.
  ASSERT_TRUE(watcher.InitLogView(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(watcher.LogText(), "");
  EXPECT_EQ(watcher.LastLogFilePath(), "");

  // The marker names the current log: its tail, newest first, with the configured tail size.
  WriteWholeFile(folder.File("a.log"), LogLines(1, 3));
  WriteWholeFile(folder.File("svc.log_handle"), folder.File("a.log") + "\r\n");
  watcher.EnableLogAutoRefresh(2, 4096);
  EXPECT_EQ(watcher.LogTimer().interval_ms, 2000);
  EXPECT_TRUE(watcher.LogTimer().enabled);
  const std::string shown = Line(3) + "\r\n" + Line(2) + "\r\n" + Line(1) + "\r\n";
  EXPECT_EQ(watcher.OnLogTimer(), shown);
  EXPECT_EQ(watcher.LastLogFilePath(), folder.File("a.log"));

  // A file that cannot be read leaves the box as it was.
  WriteWholeFile(folder.File("svc.log_handle"), folder.File("gone.log"));
  EXPECT_FALSE(watcher.RefreshLog());
  EXPECT_EQ(watcher.LogText(), shown);

  // The marker removed: emptied again.
  std::remove(folder.File("svc.log_handle").c_str());
  EXPECT_EQ(watcher.RefreshLog(), "");

  // An interval of 0 does not run the timer.
  watcher.EnableLogAutoRefresh(0, 4096);
  EXPECT_FALSE(watcher.LogTimer().enabled);
}

}  // namespace
}  // namespace k27305
