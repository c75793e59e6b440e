#include "ui/common_ui.h"

#include <QFont>
#include <QFontDatabase>
#include <QListWidget>

#include "log/log_activity.h"

namespace k27305 {

CommonUI::CommonUI(QWidget* parent) : QMainWindow(parent), lstActivityLog_(new QListWidget(this)) {
  QFont font("Lucida Console");
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  if (!QFontDatabase::hasFamily(font.family())) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lstActivityLog_->setFont(font);
  lstActivityLog_->setUniformItemSizes(true);
  setCentralWidget(lstActivityLog_);
  resize(900, 600);
}

void CommonUI::AddActivityLine(std::string_view line) {
  if (static_cast<std::size_t>(lstActivityLog_->count()) > ActivityList::kClearBeforeAddAbove) {
    lstActivityLog_->clear();
  }
  lstActivityLog_->addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  lstActivityLog_->setCurrentRow(lstActivityLog_->count() - 1);
  if (static_cast<std::size_t>(lstActivityLog_->count()) > ActivityList::kClearAfterAddAbove) {
    lstActivityLog_->clear();
  }
}

}  // namespace k27305
