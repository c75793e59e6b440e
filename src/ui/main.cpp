/*
 * Starts the program. In service mode it runs with no Qt application at all. Otherwise it creates
 * the application and routes the program's message boxes to Qt dialogs for as long as Main runs.
 */
#include <QApplication>
#include <string>

#include "log/qen_msg_box_handler.h"
#include "start/program_entry_point.h"
#include "start/program_start.h"
#include "ui/common_ui.h"
#include "ui/qt_msg_box_presenter.h"

namespace {

int ShowMainWindow(const std::string& caption) {
  k27305::CommonUI window;
  window.setWindowTitle(QString::fromStdString(caption));
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace k27305;
  // The service runs without a display: no QApplication.
  if (ModeFromCommandLine(JoinArguments(argc, argv)) == RunMode::kService) {
    return Main(argc, argv, ShowMainWindow);
  }
  QApplication application(argc, argv);
  QtMsgBoxPresenter presenter;
  AppMsgBox().Presenter(&presenter);
  const int exit_code = Main(argc, argv, ShowMainWindow);
  // Clears the registration before the local presenter is destroyed, so the handler keeps no
  // pointer to it.
  AppMsgBox().Presenter(nullptr);
  return exit_code;
}
