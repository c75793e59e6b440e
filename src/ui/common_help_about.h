#pragma once

#include <QDialog>

class QTableWidget;

namespace k27305 {

// The about box: product, version, build numbers and the libraries the program is built with, with their
// licences.
class CommonHelpAbout : public QDialog {
  Q_OBJECT

 public:
  explicit CommonHelpAbout(QWidget* parent = nullptr);

  QTableWidget* Libraries() const { return libraries_; }

 private:
  QTableWidget* libraries_;
};

}  // namespace k27305
