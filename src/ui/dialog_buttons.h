#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

namespace k27305 {

// Adds a button that carries a key (its object name) to a dialog's button row, with an icon and a tooltip.
QPushButton* AddKeyButton(QDialogButtonBox* box, const QString& key, const QString& caption,
                          QDialogButtonBox::ButtonRole role, const QString& tooltip);

}  // namespace k27305
