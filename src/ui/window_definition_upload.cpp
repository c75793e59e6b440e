/*
 * Runs the definition upload for the main window. Start marks it running and hands CommonDefUpload
 * to RunInBackground; when the upload asks for a path, the file dialog runs on the window thread
 * through RunOnWindowThread. The completion callback receives an UploadDone, restores the busy
 * cursor if it was set, clears running_, reports a failure, and emits Finished.
 */
#include "ui/window_definition_upload.h"

#include <QApplication>
#include <QFileDialog>
#include <QShortcut>
#include <QWidget>

#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "target/common_def_upload.h"
#include "ui/background_task.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"
#include "ui/window_thread.h"

namespace k27305 {
namespace {

// Passed from the background work to the completion callback. `chosen` also tells the callback
// that a busy cursor was set and must be restored.
struct UploadDone {
  bool uploaded = false;
  bool chosen = false;
  bool failed = false;  // a failure was reported (not merely nothing chosen)
};

}  // namespace

std::string ChooseDefinitionPackage(QWidget* window) {
  QFileDialog dialog(window, QObject::tr("Upload definition file to Corvane Tessary"));
  dialog.setObjectName("comLoadDef");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QObject::tr("Definition packages (*.zip)"), QObject::tr("All files (*)")});
  // The shortcut is parented to the dialog, so it is deleted with it. F1 opens the help topic over
  // the dialog.
  new QShortcut(QKeySequence::HelpContents, &dialog,
                [&dialog] { ShowHelpTopic(&dialog, kHelpDefinitionUpload); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return ToStdString(dialog.selectedFiles().front());
}

WindowDefinitionUpload::WindowDefinitionUpload(QWidget* window) : QObject(window), window_(window) {}

void WindowDefinitionUpload::Start() {
  // A Start while an upload runs is ignored, so at most one upload and one file dialog exist at a
  // time.
  if (running_) return;
  running_ = true;
  emit Started();
  RunInBackground(
      this,
      [window = window_] {
        UploadDone done;
        CommonDefUpload upload;
        done.uploaded = upload.Upload([&] {
          return RunOnWindowThread(qApp, [&] {
            std::string path = ChooseDefinitionPackage(window);
            done.chosen = !path.empty();
            // The busy cursor is set only when a file was chosen, which matches the restore
            // guarded by done.chosen.
            if (done.chosen) QApplication::setOverrideCursor(Qt::BusyCursor);
            return path;
          });
        });
        // An unsuccessful upload counts as failed only when its result carries a message; with an
        // empty message nothing is shown or logged.
        done.failed = !done.uploaded && !upload.Result().message.empty();
        return done;
      },
      [this](const UploadDone& done) {
        if (done.chosen) QApplication::restoreOverrideCursor();
        running_ = false;
        if (done.failed) {
          AppMsgBox().QenMsgBox("Failed to upload", kMbOk | kMbIconExclamation);
          LogActivity("Upload Failed.", 0);
        }
        emit Finished(done.uploaded, done.chosen);
      });
}

}  // namespace k27305
