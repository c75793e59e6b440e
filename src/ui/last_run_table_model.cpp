/*
 * Presents facility last-run records as a flat, read-only table for a Qt view. SetRows replaces
 * the whole list inside a model reset. data() reads each cell from the stored record by column,
 * turns the two dates into text, and colours the date cells that cannot be read or are not stored
 * yet.
 */
#include "ui/last_run_table_model.h"

#include <QBrush>
#include <QColor>

#include "import/common_last_run.h"
#include "ui/qt_text.h"

namespace k27305 {
namespace {

// There are three cases. A date that could not be read (no value) shows a fixed notice, a readable
// but unset date shows the caller's not_set text, and any other date is formatted.
QString DateCell(const std::optional<DateTime>& date, const QString& not_set) {
  if (!date) return QObject::tr("cannot be read");
  return date->IsSet() ? ToQString(LastRunDateText(*date)) : not_set;
}

}  // namespace

LastRunTableModel::LastRunTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LastRunTableModel::SetRows(std::vector<FacilityLastRun> rows) {
  // The reset makes attached views drop every row and read the counts again, so a list of any
  // length can replace the old one.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int LastRunTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would mean a child of a cell; answering 0 keeps the model a flat list.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LastRunTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant LastRunTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FacilityLastRun& row = rows_[static_cast<std::size_t>(index.row())];
  // Only the two date columns ever get a brush: grey for a last run not stored yet, the other
  // colour for a date that cannot be read.
  if (role == Qt::ForegroundRole) {
    const bool unreadable =
        (index.column() == kLastRun && !row.last_run) || (index.column() == kLockDate && !row.lock_date);
    const bool not_stored = index.column() == kLastRun && row.last_run && !row.last_run->IsSet();
    if (unreadable) return QBrush(QColor(0xa0, 0, 0));
    if (not_stored) return QBrush(QColor(0x70, 0x70, 0x70));
    return {};
  }
  // The tooltip gives the same text as the cell, so a cut-off value can still be read in full.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case kFacility:
      return ToQString(row.facility);
    case kName:
      return ToQString(row.name);
    case kLastRun:
      return DateCell(row.last_run, tr("not stored yet"));
    case kLockDate:
      return DateCell(row.lock_date, tr("none"));
    case kAuditUser:
      return ToQString(row.audit_user);
    case kWorkStation:
      return ToQString(row.work_station);
    case kNetUser:
      return ToQString(row.net_user);
    case kIp:
      return ToQString(row.ip);
    case kLocalPath:
      return ToQString(row.local_path);
    default:
      return {};
  }
}

QVariant LastRunTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumnCount] = {"Facility",     "Name",      "Last run",
                                                     "Lock date",    "Stored by", "Computer",
                                                     "Network user", "Address",   "Program folder"};
  if (section < 0 || section >= kColumnCount) return {};
  return tr(kHeaders[section]);
}

}  // namespace k27305
