#include "ui/dialog_buttons.h"

#include "ui/app_icons.h"

namespace k27305 {

QPushButton* AddKeyButton(QDialogButtonBox* box, const QString& key, const QString& caption,
                          QDialogButtonBox::ButtonRole role, const QString& tooltip) {
  QPushButton* button = box->addButton(caption, role);
  button->setObjectName(key);
  button->setIcon(AppIcon(key));
  button->setToolTip(tooltip);
  // Only the button made default answers Enter; the others answer their access key or a click.
  button->setAutoDefault(false);
  return button;
}

}  // namespace k27305
