#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

class QENLoggerTXT;

// Button sets (the low three bits of `buttons`), default-button and icon flags.
constexpr int kMbOk = 0;
constexpr int kMbOkCancel = 1;
constexpr int kMbAbortRetryIgnore = 2;
constexpr int kMbYesNoCancel = 3;
constexpr int kMbYesNo = 4;
constexpr int kMbRetryCancel = 5;
constexpr int kMbButtonSetMask = 7;
constexpr int kMbDefButton2 = 256;
constexpr int kMbDefButton3 = 512;
constexpr int kMbIconStop = 16;
constexpr int kMbIconQuestion = 32;
constexpr int kMbIconExclamation = 48;
constexpr int kMbIconInformation = 64;

// Answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The answer a box gives when its default button is taken.
int DefaultAnswer(int buttons);
// "OK", "CANCEL", ... for an answer code; empty for anything else.
std::string_view AnswerName(int answer);

// Shows a box to a person (the window supplies one) and returns the answer code.
class MsgBoxPresenter {
 public:
  virtual ~MsgBoxPresenter() = default;
  virtual int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
                   const std::optional<std::string>& help_file, const std::optional<long>& context) = 0;
};

// Every message box of the program goes through here. In silent operation (the service) no box is shown: the
// box is written to the log and answered with its default button or with a preset answer. An interactive
// process without a presenter has nobody to ask either, so it answers the same way as silent operation.
class QENmsgBoxHandler {
 public:
  int QenMsgBox(std::string_view Prompt, int buttons = 0, std::optional<std::string> Title = std::nullopt,
                std::optional<std::string> HelpFile = std::nullopt,
                std::optional<long> Context = std::nullopt);

  // The log for silent boxes; not owned. None means silent boxes are answered without a trace.
  void LogHandler(QENLoggerTXT* log) { log_ = log; }
  // Presets the answer (1 to 7) of the next silent box only; anything else clears it.
  void Answer(int answer) { preset_answer_ = answer; }
  void SilentOperation(bool on) { silent_ = on; }
  bool SilentOperation() const { return silent_; }
  // The interactive presenter; not owned, nullptr for none.
  void Presenter(MsgBoxPresenter* presenter) { presenter_ = presenter; }

 private:
  int AnswerSilently(std::string_view prompt, int buttons, const std::optional<std::string>& title,
                     const std::optional<std::string>& help_file, const std::optional<long>& context);
  void Log(std::string_view line) const;

  QENLoggerTXT* log_ = nullptr;
  MsgBoxPresenter* presenter_ = nullptr;
  int preset_answer_ = 0;
  bool silent_ = false;
};

// The process-wide message-box handler.
QENmsgBoxHandler& AppMsgBox();

}  // namespace k27305
