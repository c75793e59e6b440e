/*
 * Answers message boxes either through the presenter or silently. In silent mode, or when no
 * presenter is set, the box is written to the log at level 0 between a header and a footer, and
 * the preset answer or the default button's answer is returned. AppMsgBox holds one handler for
 * the whole process.
 */
#include "log/qen_msg_box_handler.h"

#include <iterator>
#include <string>

#include "log/qen_logger_txt.h"

namespace k27305 {

namespace {

constexpr std::string_view kSilentHeader =
    "=============================== SILENT QENMSGBOX ===============================";
const std::string kSilentFooter(77, '=');

// Valid answer codes run from 1 (OK) to 7 (NO).
bool IsAnswer(int answer) { return answer >= kIdOk && answer <= kIdNo; }

}  // namespace

int DefaultAnswer(int buttons) {
  // Answers of the first, second and third button of each set; a set with fewer buttons repeats its first.
  struct ButtonSet {
    int first, second, third;
  };
  // The table is indexed by button-set code 0 to 5. For example, kMbYesNoCancel | kMbDefButton2 is
  // 3 | 256, which selects set 3 and its second entry, kIdNo.
  static constexpr ButtonSet kSets[] = {
      {kIdOk, kIdOk, kIdOk},      {kIdOk, kIdCancel, kIdOk}, {kIdAbort, kIdRetry, kIdIgnore},
      {kIdYes, kIdNo, kIdCancel}, {kIdYes, kIdNo, kIdYes},   {kIdRetry, kIdCancel, kIdRetry},
  };
  const int set = buttons & kMbButtonSetMask;
  // Set codes 6 and 7 have no entry and give OK.
  if (set >= static_cast<int>(std::size(kSets))) return kIdOk;
  // kMbDefButton2 is checked first, so when both default flags are set the second button wins.
  if (buttons & kMbDefButton2) return kSets[set].second;
  if (buttons & kMbDefButton3) return kSets[set].third;
  return kSets[set].first;
}

std::string_view AnswerName(int answer) {
  static constexpr std::string_view kNames[] = {"OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};
  // Codes start at 1, so code 1 maps to index 0.
  return IsAnswer(answer) ? kNames[answer - 1] : std::string_view();
}

int QENmsgBoxHandler::QenMsgBox(std::string_view Prompt, int buttons, std::optional<std::string> Title,
                                std::optional<std::string> HelpFile, std::optional<long> Context) {
  // A presenter's answer is returned as it is, and the preset answer is left untouched for a later
  // silent box.
  if (!silent_ && presenter_ != nullptr) return presenter_->Show(Prompt, buttons, Title, HelpFile, Context);
  return AnswerSilently(Prompt, buttons, Title, HelpFile, Context);
}

int QENmsgBoxHandler::AnswerSilently(std::string_view prompt, int buttons,
                                     const std::optional<std::string>& title,
                                     const std::optional<std::string>& help_file,
                                     const std::optional<long>& context) {
  Log(kSilentHeader);
  Log(std::string("PROMPT= ").append(prompt));
  Log("BUTTONS= " + std::to_string(buttons));
  if (title) Log("TITLE= " + *title);
  if (help_file) Log("HELPFILE= " + *help_file);
  if (context) Log("CONTEXT= " + std::to_string(*context));
  // A preset outside 1 to 7 falls back to the default button.
  const int answer = IsAnswer(preset_answer_) ? preset_answer_ : DefaultAnswer(buttons);
  Log(std::string("ANSWER= ").append(AnswerName(answer)));
  Log(kSilentFooter);
  // The preset is cleared after every silent box, so it applies to one box only.
  preset_answer_ = 0;
  return answer;
}

void QENmsgBoxHandler::Log(std::string_view line) const {
  if (log_ != nullptr) log_->WriteLog(line, 0);
}

QENmsgBoxHandler& AppMsgBox() {
  static QENmsgBoxHandler handler;
  return handler;
}

}  // namespace k27305
