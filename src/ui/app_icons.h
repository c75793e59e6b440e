#pragma once

#include <QIcon>
#include <QString>

namespace k27305 {

// The icon of a toolbar or button key ("wizard", "help", "htessary", ...); an empty icon for an unknown key.
QIcon AppIcon(const QString& key);

}  // namespace k27305
