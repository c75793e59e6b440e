/*
 * Builds a dialog's button box from KeyButton descriptions. Each button's key becomes its object
 * name and picks its icon, and a click is routed to dispatch by that name.
 */
#include "ui/dialog_buttons.h"

#include <QDialog>
#include <QPushButton>
#include <QShortcut>

#include "ui/app_icons.h"

namespace k27305 {

QDialogButtonBox* KeyButtonRow(QDialog* dialog, const std::vector<KeyButton>& buttons,
                               std::function<void(const QString&)> dispatch) {
  auto* row = new QDialogButtonBox(dialog);
  for (const KeyButton& button : buttons) {
    QPushButton* push = row->addButton(button.caption, button.role);
    push->setObjectName(button.key);
    push->setIcon(AppIcon(button.key));
    push->setToolTip(button.tooltip);
    // Only the default button answers Enter; the others answer their access key or a click.
    push->setAutoDefault(false);
    push->setDefault(button.is_default);
  }
  QObject::connect(row, &QDialogButtonBox::clicked, dialog,
                   [dispatch](QAbstractButton* button) { dispatch(button->objectName()); });
  // F1 dispatches "help" whether or not a help button exists. The shortcut is parented to the
  // dialog, so it lives as long as the dialog.
  new QShortcut(QKeySequence::HelpContents, dialog, [dispatch] { dispatch("help"); });
  return row;
}

}  // namespace k27305
