#pragma once

#include <QObject>
#include <QPointer>
#include <string>

class QWidget;

namespace k27305 {

// The definition upload of the main window: once Corvane Tessary answers, asks for the package with the file
// dialog, stores it off the window thread (the pointer shows busy meanwhile), and on failure shows "Failed to
// upload" and logs "Upload Failed.". Choosing no package ends it quietly.
class WindowDefinitionUpload : public QObject {
  Q_OBJECT

 public:
  explicit WindowDefinitionUpload(QWidget* window);

  void Start();
  bool Running() const { return running_; }

 signals:
  void Started();
  // `uploaded`: the definition and both files were stored; `chosen`: a package was chosen at all.
  void Finished(bool uploaded, bool chosen);

 private:
  QPointer<QWidget> window_;
  bool running_ = false;
};

// The file-open dialog of the upload ("comLoadDef"); F1 shows the help page. Empty when nothing was chosen.
std::string ChooseDefinitionPackage(QWidget* window);

}  // namespace k27305
