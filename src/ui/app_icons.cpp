/*
 * Maps toolbar and button keys to icons. One key gets a program icon drawn here, the listed keys
 * get a standard icon of the current application style, and any other key gets an empty icon.
 */
#include "ui/app_icons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <map>

namespace k27305 {
namespace {

// The program's own mark: a blue drop-shaped square with a white "K".
QIcon ProgramIcon() {
  QIcon icon;
  // One pixmap per size goes into the same icon, so Qt can pick the closest size where the icon is
  // shown.
  for (const int size : {16, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x6f, 0xb2));
    painter.setPen(Qt::NoPen);
    // Inset half a pixel so the antialiased edge stays inside the pixmap. The corner radius is a
    // quarter of the size, e.g. 8 for 32.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 4.0, size / 4.0);
    QFont font = painter.font();
    font.setBold(true);
    // Integer arithmetic: size 16 gives a 10-pixel letter, 48 gives 32.
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K"));
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon AppIcon(const QString& key) {
  // Built once on the first call. Several keys share a standard pixmap, e.g. exit and close.
  static const std::map<QString, QStyle::StandardPixmap> kStandard = {
      {"wizard", QStyle::SP_MediaPlay},        {"selectvar", QStyle::SP_FileDialogDetailedView},
      {"stop", QStyle::SP_MediaStop},          {"setup", QStyle::SP_FileDialogInfoView},
      {"help", QStyle::SP_DialogHelpButton},   {"exit", QStyle::SP_DialogCloseButton},
      {"check", QStyle::SP_DialogApplyButton}, {"save", QStyle::SP_DialogSaveButton},
      {"close", QStyle::SP_DialogCloseButton}, {"cancel", QStyle::SP_DialogCancelButton},
      {"addall", QStyle::SP_DialogYesButton},  {"removeall", QStyle::SP_DialogNoButton},
      {"launch", QStyle::SP_ComputerIcon},     {"add", QStyle::SP_MediaPlay},
      {"pause", QStyle::SP_MediaPause},        {"continue", QStyle::SP_MediaSeekForward},
      {"refresh", QStyle::SP_BrowserReload},   {"order", QStyle::SP_FileIcon},
      {"read", QStyle::SP_ArrowDown},
  };
  // This key is checked before the map and drawn rather than taken from the style.
  if (key == "htessary") return ProgramIcon();
  const auto found = kStandard.find(key);
  if (found == kStandard.end()) return {};
  return QApplication::style()->standardIcon(found->second);
}

}  // namespace k27305
