/*
 * A table-cell delegate whose editor is a combo box filled with fixed choices. The combo box takes
 * typed text only for an open list.
 */
#include "ui/choice_delegate.h"

#include <QComboBox>

namespace k27305 {

ChoiceDelegate::ChoiceDelegate(QStringList choices, bool open, QObject* parent)
    : QStyledItemDelegate(parent), choices_(std::move(choices)), open_(open) {}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const {
  auto* combo = new QComboBox(parent);
  combo->addItems(choices_);
  combo->setEditable(open_);
  // Typed text is not added to the choices; it is only taken as the current text.
  if (open_) combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  const QString text = index.data(Qt::EditRole).toString();
  const int found = combo->findText(text);
  // A value missing from a closed list leaves the combo on its first choice, which is what
  // setModelData then writes.
  if (found >= 0) {
    combo->setCurrentIndex(found);
  } else if (open_) {
    combo->setEditText(text);
  }
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
  // An open list writes exactly what was typed, even text that is none of the choices.
  model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

}  // namespace k27305
