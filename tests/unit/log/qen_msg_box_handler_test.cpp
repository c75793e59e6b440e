/*
 * Tests QENmsgBoxHandler, which answers message boxes. In silent mode, or when no presenter is
 * set, a box is not shown: it is written to the attached logger between a header and a footer
 * line. It is then answered with a preset answer if one is waiting, otherwise with the default
 * button of its set. With a presenter set and silent mode off, the box goes to the presenter and
 * nothing is logged. The fixture attaches a logger on a fixed clock, so every line has the same
 * stamp and it can be stripped.
 */
#include "log/qen_msg_box_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/qen_logger_txt.h"
#include "log_files.h"
#include "util/clock.h"

namespace k27305 {
namespace {

using testing_log::ReadLines;
using testing_log::TempFolder;

const std::string kHeader =
    "=============================== SILENT QENMSGBOX ===============================";
const std::string kFooter(77, '=');

class MsgBoxTest : public ::testing::Test {
 protected:
  MsgBoxTest() : log_(clock_) {
    log_.LogPath(folder_.Path());
    log_.BufferLength(1);
    log_.Enabled(true);
    // The handler keeps a pointer to log_; log_ is declared before boxes_, so it is destroyed
    // after it.
    boxes_.LogHandler(&log_);
  }

  // The logged lines without the time stamp that the clock gives them.
  std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    if (log_.CurrentFileName().empty()) return lines;
    // The clock never moves, so every stamp is this one; continuation lines of a multi-line prompt
    // carry no stamp and are kept as they are.
    const std::string stamp = "03:04:05 : ";
    for (const std::string& line : ReadLines(log_.CurrentFileName())) {
      lines.push_back(line.starts_with(stamp) ? line.substr(stamp.size()) : line);
    }
    return lines;
  }

  TempFolder folder_;
  ManualClock clock_{DateTime::FromParts(2026, 1, 2, 3, 4, 5)};
  QENLoggerTXT log_;
  QENmsgBoxHandler boxes_;
};

TEST_F(MsgBoxTest, SilentBoxTakesTheDefaultButtonOfItsSet) {
  boxes_.SilentOperation(true);
  struct Case {
    int buttons;
    int answer;
    const char* name;
  };
  // DefButton2 picks the set's second button and DefButton3 its third; a set without that button
  // falls back to its first, so OkCancel with DefButton3 answers OK.
  const std::vector<Case> cases = {
      {kMbOk, kIdOk, "OK"},
      {kMbOk | kMbDefButton2, kIdOk, "OK"},
      {kMbOk | kMbDefButton3, kIdOk, "OK"},
      {kMbOkCancel, kIdOk, "OK"},
      {kMbOkCancel | kMbDefButton2, kIdCancel, "CANCEL"},
      {kMbOkCancel | kMbDefButton3, kIdOk, "OK"},
      {kMbAbortRetryIgnore, kIdAbort, "ABORT"},
      {kMbAbortRetryIgnore | kMbDefButton2, kIdRetry, "RETRY"},
      {kMbAbortRetryIgnore | kMbDefButton3, kIdIgnore, "IGNORE"},
      {kMbYesNoCancel, kIdYes, "YES"},
      {kMbYesNoCancel | kMbDefButton2, kIdNo, "NO"},
      {kMbYesNoCancel | kMbDefButton3, kIdCancel, "CANCEL"},
      {kMbYesNo, kIdYes, "YES"},
      {kMbYesNo | kMbDefButton2, kIdNo, "NO"},
      {kMbYesNo | kMbDefButton3, kIdYes, "YES"},
      {kMbRetryCancel, kIdRetry, "RETRY"},
      {kMbRetryCancel | kMbDefButton2, kIdCancel, "CANCEL"},
      {kMbRetryCancel | kMbDefButton3, kIdRetry, "RETRY"},
      // The second-button flag wins over the third; icons change nothing.
      {kMbAbortRetryIgnore | kMbDefButton2 | kMbDefButton3, kIdRetry, "RETRY"},
      {kMbYesNo | kMbIconQuestion | kMbDefButton2, kIdNo, "NO"},
      {kMbYesNoCancel | kMbIconExclamation, kIdYes, "YES"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxes_.QenMsgBox("question", c.buttons), c.answer) << "buttons " << c.buttons;
    const std::vector<std::string> logged = Logged();
    ASSERT_GE(logged.size(), 2u);
    // Every box goes into the same log file, and in the last block the answer line is second to
    // last, just before the footer.
    EXPECT_EQ(logged[logged.size() - 2], std::string("ANSWER= ") + c.name) << "buttons " << c.buttons;
  }
}

TEST_F(MsgBoxTest, SilentBoxIsFramedInTheLogWithTheGivenArgumentsOnly) {
  boxes_.SilentOperation(true);
  log_.Verbosity(0);
  // At verbosity 0 the boxes are still logged; BUTTONS shows the flags as a decimal number, and
  // TITLE, HELPFILE and CONTEXT appear only when those arguments are given.
  boxes_.QenMsgBox("Unable to read\r\nconfiguration", kMbOk | kMbIconExclamation, "Unable to start K27305");
  boxes_.QenMsgBox("Go on?", kMbYesNo, std::nullopt, "help.chm", 12044L);
  EXPECT_EQ(Logged(), (std::vector<std::string>{
                          kHeader,
                          "PROMPT= Unable to read",
                          "configuration",
                          "BUTTONS= 48",
                          "TITLE= Unable to start K27305",
                          "ANSWER= OK",
                          kFooter,
                          kHeader,
                          "PROMPT= Go on?",
                          "BUTTONS= 4",
                          "HELPFILE= help.chm",
                          "CONTEXT= 12044",
                          "ANSWER= YES",
                          kFooter,
                      }));
}

TEST_F(MsgBoxTest, PresetAnswerServesExactlyOneSilentBox) {
  boxes_.SilentOperation(true);
  boxes_.Answer(kIdCancel);
  EXPECT_EQ(boxes_.QenMsgBox("first", kMbYesNo), kIdCancel);
  // For a box with no title or help the lines are header, prompt, buttons and answer, so index 3
  // holds the answer.
  EXPECT_EQ(Logged()[3], "ANSWER= CANCEL");
  // The preset answer was used up by the first box, so this one falls back to the default button,
  // Yes.
  EXPECT_EQ(boxes_.QenMsgBox("second", kMbYesNo), kIdYes);

  boxes_.Answer(9);  // not an answer code: the default button answers
  // The second button of a Yes/No set is No.
  EXPECT_EQ(boxes_.QenMsgBox("third", kMbYesNo | kMbDefButton2), kIdNo);
}

class RecordingPresenter : public MsgBoxPresenter {
 public:
  int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
           const std::optional<std::string>& help_file, const std::optional<long>& context) override {
    // Each call is recorded with "-" for an absent argument, and the answer is always No.
    shown.push_back(std::string(prompt) + "|" + std::to_string(buttons) + "|" + title.value_or("-") + "|" +
                    help_file.value_or("-") + "|" + (context ? std::to_string(*context) : "-"));
    return kIdNo;
  }
  std::vector<std::string> shown;
};

TEST_F(MsgBoxTest, InteractiveBoxGoesToThePresenterAndIsNotLogged) {
  RecordingPresenter presenter;
  boxes_.Presenter(&presenter);
  boxes_.Answer(kIdCancel);
  // The presenter's No is returned although Cancel is preset.
  EXPECT_EQ(boxes_.QenMsgBox("Delete?", kMbYesNo, "Title"), kIdNo);
  EXPECT_EQ(presenter.shown, std::vector<std::string>{"Delete?|4|Title|-|-"});
  EXPECT_TRUE(Logged().empty());

  // The preset answer still waits for the first silent box.
  boxes_.SilentOperation(true);
  EXPECT_EQ(boxes_.QenMsgBox("Delete?", kMbYesNo), kIdCancel);
  EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(MsgBoxTest, InteractiveBoxWithoutPresenterAnswersLikeASilentOne) {
  EXPECT_FALSE(boxes_.SilentOperation());
  // Silent mode is off but no presenter is set, so the box is logged and Retry/Cancel with
  // DefButton2 answers Cancel.
  EXPECT_EQ(boxes_.QenMsgBox("Retry?", kMbRetryCancel | kMbDefButton2), kIdCancel);
  EXPECT_EQ(Logged().front(), kHeader);
}

TEST(MsgBoxWithoutLog, StillAnswers) {
  QENmsgBoxHandler boxes;
  boxes.SilentOperation(true);
  // With no logger attached the box is still answered from its default button.
  EXPECT_EQ(boxes.QenMsgBox("no log", kMbAbortRetryIgnore | kMbDefButton3), kIdIgnore);
}

}  // namespace
}  // namespace k27305
