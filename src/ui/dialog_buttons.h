#pragma once

#include <QDialogButtonBox>
#include <QString>
#include <functional>
#include <vector>

class QDialog;

namespace k27305 {

// A button of a dialog's button row: its key (also its object name), caption, role and tooltip; the default
// button answers Enter.
struct KeyButton {
  QString key;
  QString caption;
  QDialogButtonBox::ButtonRole role;
  QString tooltip;
  bool is_default = false;
};

// The button row of a dialog. A click on a button, and F1 for the "help" key, call `dispatch` with the key.
QDialogButtonBox* KeyButtonRow(QDialog* dialog, const std::vector<KeyButton>& buttons,
                               std::function<void(const QString&)> dispatch);

}  // namespace k27305
