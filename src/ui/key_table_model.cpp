/*
 * Presents a fixed grid of string cells as an editable table model. The cells are stored row by
 * row in one flat vector, and each column describes its kind (label, switch or text), a function
 * from the 1-based row to a configuration key, a label function, a header and an optional tidy
 * step. Load fills the cells from a configuration, with labels taken from the label functions;
 * views edit the cells through setData; Store writes every cell that is not a label back under its
 * key. A switch cell holds "TRUE" or "FALSE" and shows only a check box.
 */
#include "ui/key_table_model.h"

#include "config/qen_configuration.h"
#include "ui/qt_text.h"

namespace k27305 {

using Kind = KeyTableModel::Column::Kind;

// The vector is sized rows × columns once; the number of rows never changes.
KeyTableModel::KeyTableModel(int rows, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent),
      rows_(rows),
      columns_(std::move(columns)),
      values_(static_cast<std::size_t>(rows) * columns_.size()) {}

// The index is row × column count + column: with 3 columns, row 2, column 1 is cell 7. Indices are
// not checked, so callers stay inside the grid.
std::string& KeyTableModel::Cell(int row, int column) {
  return values_[static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(column)];
}

const std::string& KeyTableModel::Value(int row, int column) const {
  return values_[static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(column)];
}

std::string KeyTableModel::Key(int row, int column) const {
  const Column& described = columns_[static_cast<std::size_t>(column)];
  // Key functions get the 1-based row; a column without one gives an empty key.
  return described.key ? described.key(row + 1) : std::string();
}

// Lists the keys row by row and skips label columns: with 2 rows and the columns label, text and
// switch, there are 4 keys.
std::vector<std::string> KeyTableModel::Keys() const {
  std::vector<std::string> keys;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
      if (columns_[static_cast<std::size_t>(column)].kind != Kind::kLabel) keys.push_back(Key(row, column));
    }
  }
  return keys;
}

void KeyTableModel::Load(const QENConfiguration& config) {
  // The reset makes attached views reread every cell.
  beginResetModel();
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
      const Column& described = columns_[static_cast<std::size_t>(column)];
      Cell(row, column) = described.kind == Kind::kLabel ? ToStdString(described.label(row + 1))
                                                         : config.item(Key(row, column));
    }
  }
  endResetModel();
}

// Label columns are never written to the configuration.
void KeyTableModel::Store(QENConfiguration& config) const {
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
      if (columns_[static_cast<std::size_t>(column)].kind != Kind::kLabel)
        config.item(Key(row, column), Value(row, column));
    }
  }
}

int KeyTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int KeyTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant KeyTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Column& described = columns_[static_cast<std::size_t>(index.column())];
  const std::string& value = Value(index.row(), index.column());
  // A switch cell answers only the check state, and any value other than exactly "TRUE" shows as
  // unchecked.
  if (described.kind == Kind::kSwitch) {
    return role == Qt::CheckStateRole ? QVariant(value == "TRUE" ? Qt::Checked : Qt::Unchecked) : QVariant();
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) return ToQString(value);
  // The tooltip names the cell's configuration key.
  if (role == Qt::ToolTipRole && described.key) return ToQString(Key(index.row(), index.column()));
  return {};
}

QVariant KeyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1 in the vertical header.
  if (orientation == Qt::Vertical) return section + 1;
  return section >= 0 && section < static_cast<int>(columns_.size())
             ? QVariant(columns_[static_cast<std::size_t>(section)].header)
             : QVariant();
}

Qt::ItemFlags KeyTableModel::flags(const QModelIndex& index) const {
  // Label cells are neither editable nor checkable.
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  switch (columns_[static_cast<std::size_t>(index.column())].kind) {
    case Kind::kSwitch:
      return flags | Qt::ItemIsUserCheckable;
    case Kind::kText:
      return flags | Qt::ItemIsEditable;
    case Kind::kLabel:
      break;
  }
  return flags;
}

// A check on a switch cell stores "TRUE" or "FALSE". An edit of a text cell is trimmed, then
// passed through the column's tidy function when it has one. Any other kind or role is refused
// with false and no dataChanged.
bool KeyTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const Kind kind = columns_[static_cast<std::size_t>(index.column())].kind;
  if (kind == Kind::kSwitch && role == Qt::CheckStateRole) {
    Cell(index.row(), index.column()) =
        static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked ? "TRUE" : "FALSE";
  } else if (kind == Kind::kText && role == Qt::EditRole) {
    const Column& described = columns_[static_cast<std::size_t>(index.column())];
    std::string text = ToStdString(value.toString().trimmed());
    Cell(index.row(), index.column()) = described.tidy ? described.tidy(std::move(text)) : std::move(text);
  } else {
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

}  // namespace k27305
