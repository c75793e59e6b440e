/*
 * Maps the classic message-box flags onto a QMessageBox. The button-set bits pick the Qt buttons
 * and the answer code of each, the icon bits pick the icon, and the default and help bits pick the
 * default button and add a help button. Show moves the work to the window thread, and ShowHere
 * builds, runs and answers the box.
 */
#include "ui/qt_msg_box_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <vector>

#include "start/program_identity.h"
#include "ui/help_window.h"
#include "ui/window_thread.h"

namespace k27305 {
namespace {

// The flag that adds a help button to a box.
constexpr int kMbHelp = 16384;

struct ButtonCode {
  QMessageBox::StandardButton button;
  int answer;
};

// Only the button-set bits are read; a set not listed falls back to a single OK button.
std::vector<ButtonCode> ButtonsOf(int buttons) {
  switch (buttons & kMbButtonSetMask) {
    case kMbOkCancel:
      return {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
    case kMbAbortRetryIgnore:
      return {
          {QMessageBox::Abort, kIdAbort}, {QMessageBox::Retry, kIdRetry}, {QMessageBox::Ignore, kIdIgnore}};
    case kMbYesNoCancel:
      return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
    case kMbYesNo:
      return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
    case kMbRetryCancel:
      return {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}};
    default:
      return {{QMessageBox::Ok, kIdOk}};
  }
}

QMessageBox::Icon IconOf(int buttons) {
  switch (buttons & 0x70) {
    case kMbIconStop:
      return QMessageBox::Critical;
    case kMbIconQuestion:
      return QMessageBox::Question;
    case kMbIconExclamation:
      return QMessageBox::Warning;
    case kMbIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int QtMsgBoxPresenter::Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
                            const std::optional<std::string>& help_file, const std::optional<long>& context) {
  // A box asked for by an import's worker is shown on the window thread while the worker waits.
  return RunOnWindowThread(QApplication::instance(),
                           [&] { return ShowHere(prompt, buttons, title, help_file, context); });
}

int QtMsgBoxPresenter::ShowHere(std::string_view prompt, int buttons, const std::optional<std::string>& title,
                                const std::optional<std::string>& help_file,
                                const std::optional<long>& context) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(IconOf(buttons));
  box.setWindowTitle(QString::fromStdString(title.value_or(std::string(kProgramTitle))));
  box.setText(QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())));
  const std::vector<ButtonCode> codes = ButtonsOf(buttons);
  QMessageBox::StandardButtons standard;
  for (const ButtonCode& code : codes) standard |= code.button;
  // The help button needs the flag, a help file and a context; if either of the last two is
  // missing, the flag is ignored.
  const bool with_help = (buttons & kMbHelp) != 0 && help_file && context;
  if (with_help) standard |= QMessageBox::Help;
  box.setStandardButtons(standard);
  std::size_t default_index = 0;
  if (buttons & kMbDefButton2) {
    default_index = 1;
  } else if (buttons & kMbDefButton3) {
    default_index = 2;
  }
  // A default beyond the set falls back to the first button. For example, the third default on a
  // Yes/No box makes Yes the default.
  if (default_index >= codes.size()) default_index = 0;
  box.setDefaultButton(codes[default_index].button);

  // The help button shows the topic and leaves the box open.
  auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  // exec() runs again after each help click, so the box stays open until a button other than Help,
  // or closing it, ends it.
  while (with_help && clicked == QMessageBox::Help) {
    ShowHelpTopic(&box, std::to_string(*context));
    clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  }
  for (const ButtonCode& code : codes) {
    if (code.button == clicked) return code.answer;
  }
  // Closed without a button: the box's escape answer, as the classic box gives Cancel when it has one.
  for (const ButtonCode& code : codes) {
    if (code.answer == kIdCancel) return kIdCancel;
  }
  return codes[default_index].answer;
}

}  // namespace k27305
