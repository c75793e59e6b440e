#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace k27305 {

// Edits a table cell with a list of choices; an open list also takes typed text that is none of them.
class ChoiceDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  ChoiceDelegate(QStringList choices, bool open, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  QStringList choices_;
  bool open_;
};

}  // namespace k27305
