/*
 * Wraps an ActivityList as a Qt list model. Each batch of added lines becomes row insertions, and
 * any clear of the list becomes a model reset.
 */
#include "ui/activity_list_model.h"

#include <algorithm>

#include "ui/qt_text.h"

namespace k27305 {

ActivityListModel::ActivityListModel(QObject* parent) : QAbstractListModel(parent) {}

int ActivityListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.Lines().size());
}

QVariant ActivityListModel::data(const QModelIndex& index, int role) const {
  // Row and role are checked before indexing; the display and tooltip roles both show the line.
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  return ToQString(list_.Lines()[static_cast<std::size_t>(index.row())]);
}

void ActivityListModel::AddLines(const std::vector<std::string>& lines) {
  std::size_t next = 0;
  while (next < lines.size()) {
    const std::size_t room = list_.LinesBeforeClear();
    // With no room left, adding the next line may clear the list, so that single line goes inside
    // a model reset.
    if (room == 0) {
      beginResetModel();
      list_.AddActivityLine(lines[next++]);
      endResetModel();
      continue;
    }
    // Otherwise as many lines as fit are inserted as one range. For example, room 3 and 5 lines
    // insert 3 rows, then the loop continues for the other 2.
    const std::size_t count = std::min(room, lines.size() - next);
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(count) - 1);
    for (std::size_t i = 0; i < count; ++i) list_.AddActivityLine(lines[next++]);
    endInsertRows();
  }
}

void ActivityListModel::AppendWithoutRules(std::string_view line) {
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  list_.AppendWithoutRules(line);
  endInsertRows();
}

void ActivityListModel::Clear() {
  beginResetModel();
  list_.Clear();
  endResetModel();
}

std::optional<int> ActivityListModel::SelectedRow() const {
  const std::optional<std::size_t> selected = list_.Selected();
  if (!selected) return std::nullopt;
  return static_cast<int>(*selected);
}

}  // namespace k27305
