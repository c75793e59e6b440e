/*
 * Holds the picker's table as one flat vector of strings, row after row, plus one tick byte per
 * row, and presents it to Qt views with a check box in the facility-id column. The row count comes
 * from the tick vector, which SetRows sizes from the number of cells. VariableFilterProxy asks the
 * model for each row's upper-cased facility text and joined search text; these are cached on first
 * use and dropped when the rows are replaced. Tick changes emit dataChanged on the check-state
 * role so that views and the dialog's status label update.
 */
#include "ui/variable_picker_model.h"

#include <algorithm>

#include "ui/qt_text.h"

namespace k27305 {

VariablePickerModel::VariablePickerModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

// The row count is the size of ticked_, which SetRows sets to the number of whole rows. A flat
// table has no children, so a valid parent gets 0.
int VariablePickerModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ticked_.size());
}

int VariablePickerModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

// Row r, column c sits at r * columnCount + c. With 14 headers, row 2 column 1 is cells_[29].
// Callers must keep row and column in range.
const std::string& VariablePickerModel::Cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(headers_.size()) +
                static_cast<std::size_t>(column)];
}

QVariant VariablePickerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The tool tip repeats the cell text, so a cell cut off by the column width can still be read by
  // hovering.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return ToQString(Cell(index.row(), index.column()));
  if (role == Qt::CheckStateRole && index.column() == kFacilityIdColumn) {
    return Ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
  }
  return {};
}

bool VariablePickerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kFacilityIdColumn) return false;
  // Any state other than Checked, partially checked included, stores 0.
  ticked_[static_cast<std::size_t>(index.row())] = value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags VariablePickerModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == kFacilityIdColumn) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant VariablePickerModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
    return headers_[section];
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

void VariablePickerModel::SetRows(std::vector<std::string> cells) {
  beginResetModel();
  cells_ = std::move(cells);
  // Integer division drops a trailing partial row: 30 cells with 14 headers give 2 rows. With no
  // headers the count is 0 and nothing is divided.
  const std::size_t rows = headers_.isEmpty() ? 0 : cells_.size() / static_cast<std::size_t>(headers_.size());
  ticked_.assign(rows, 0);
  // Emptying both caches makes FacilityUpper and SearchText rebuild them for the new rows the next
  // time they are used.
  facility_upper_.clear();
  search_text_.clear();
  endResetModel();
}

void VariablePickerModel::TickAll(bool ticked) {
  std::fill(ticked_.begin(), ticked_.end(), ticked ? 1 : 0);
  // One signal covers the whole tick column, and it is sent only when there is at least one row.
  if (rowCount() > 0) {
    emit dataChanged(index(0, kFacilityIdColumn), index(rowCount() - 1, kFacilityIdColumn),
                     {Qt::CheckStateRole});
  }
}

void VariablePickerModel::Tick(const std::vector<int>& rows, bool ticked) {
  if (rows.empty()) return;
  for (const int row : rows) ticked_[static_cast<std::size_t>(row)] = ticked ? 1 : 0;
  // A single signal spans the lowest to the highest row given. Rows {7, 2, 5} report rows 2
  // through 7 as changed.
  const auto [first, last] = std::minmax_element(rows.begin(), rows.end());
  emit dataChanged(index(*first, kFacilityIdColumn), index(*last, kFacilityIdColumn), {Qt::CheckStateRole});
}

int VariablePickerModel::TickedCount() const {
  // Only 0 and 1 are ever stored, so counting the 1s gives the ticked rows.
  return static_cast<int>(std::count(ticked_.begin(), ticked_.end(), 1));
}

const QString& VariablePickerModel::FacilityUpper(int row) const {
  // The cache is mutable so the const filter can fill it; the first call after SetRows builds
  // entries for every row at once.
  if (facility_upper_.empty()) {
    facility_upper_.reserve(ticked_.size());
    for (int r = 0; r < rowCount(); ++r)
      facility_upper_.push_back(ToQString(Cell(r, kFacilityColumn)).toUpper());
  }
  return facility_upper_[static_cast<std::size_t>(row)];
}

const QString& VariablePickerModel::SearchText(int row) const {
  if (search_text_.empty()) {
    // Searching covers at most thirteen columns, or fewer when the table has fewer columns.
    const int columns = std::min(kSearchedColumns, columnCount());
    search_text_.reserve(ticked_.size());
    // Each row is joined as a std::string, with the separator narrowed to a char, and is converted
    // to QString once.
    const char separator = static_cast<char>(kSearchSeparator.unicode());
    std::string joined;
    for (int r = 0; r < rowCount(); ++r) {
      joined.clear();
      for (int c = 0; c < columns; ++c) {
        if (c > 0) joined += separator;
        joined += Cell(r, c);
      }
      // Stored upper-cased so filterAcceptsRow can use a plain contains against the upper-cased
      // search text.
      search_text_.push_back(ToQString(joined).toUpper());
    }
  }
  return search_text_[static_cast<std::size_t>(row)];
}

VariableFilterProxy::VariableFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

void VariableFilterProxy::SetFilter(const QString& facility, const QString& search) {
  const QString facility_upper = facility.toUpper();
  // "all" in any case means no facility filter; the empty string from Load also ends up empty.
  facility_ = facility_upper == "ALL" ? QString() : facility_upper;
  search_ = search.toUpper();
  // invalidateFilter makes the proxy run filterAcceptsRow again on every source row.
  invalidateFilter();
}

bool VariableFilterProxy::filterAcceptsRow(int source_row, const QModelIndex&) const {
  const auto* rows = static_cast<const VariablePickerModel*>(sourceModel());
  // The facility test is a substring test: choosing "NORTH" also keeps rows whose facility is
  // "NORTH EAST".
  if (!facility_.isEmpty() && !rows->FacilityUpper(source_row).contains(facility_)) return false;
  if (search_.isEmpty()) return true;
  // Joined columns hold the separator between them: a search text holding it would match across two columns.
  if (search_.contains(VariablePickerModel::kSearchSeparator)) return false;
  return rows->SearchText(source_row).contains(search_);
}

}  // namespace k27305
