/*
 * Presents a list of matched source records as a flat, read-only table, with one row per record
 * and one Column per record field. Text gives a cell's shown string, which also serves as its
 * tooltip. SortKey gives a value a proxy can compare: numeric where the field allows it, and that
 * same text otherwise. SetRecords replaces the whole list inside a model reset, so views drop
 * their rows and selections instead of updating cells.
 */
#include "ui/source_record_model.h"

#include "ui/qt_text.h"
#include "util/variant.h"

namespace k27305 {
namespace {

constexpr char kDateFormat[] = "mm/dd/yyyy hh:nn:ss";

QString Text(const CommonTypeLimsMatchRec& record, int column) {
  switch (column) {
    case SourceRecordModel::kLocation:
      return ToQString(record.LimsLocation);
    case SourceRecordModel::kTest:
      return ToQString(record.LimsTest);
    case SourceRecordModel::kUserKey:
      // The user key, result, units, flag and audit user are variants rendered by VariantText;
      // location, test and comment are used directly.
      return ToQString(VariantText(record.LimsUD1));
    case SourceRecordModel::kCollected:
      return ToQString(record.LimsCollectedDate.Format(kDateFormat));
    case SourceRecordModel::kValue:
      return ToQString(VariantText(record.LimsResult));
    case SourceRecordModel::kUnits:
      return ToQString(VariantText(record.LimsUnits));
    case SourceRecordModel::kSymbol:
      return ToQString(VariantText(record.LimsResultFLAG));
    case SourceRecordModel::kNote:
      return ToQString(record.LIMSResultComment);
    case SourceRecordModel::kUser:
      return ToQString(VariantText(record.LimsAuditUser));
    // A column past kUser shows an empty string, which also becomes its sort key.
    default:
      return {};
  }
}

QVariant SortKey(const CommonTypeLimsMatchRec& record, int column) {
  // Dates sort by serial seconds. Sorting the month-first text would put 12/01/2020 after
  // 01/15/2021.
  if (column == SourceRecordModel::kCollected) {
    return QVariant::fromValue<qint64>(record.LimsCollectedDate.SerialSeconds());
  }
  if (column == SourceRecordModel::kValue) {
    // A result that VariantNumber cannot read as a number falls through to its text, so this
    // column's sort keys can mix doubles and strings.
    if (const std::optional<double> number = VariantNumber(record.LimsResult)) return *number;
  }
  return Text(record, column);
}

}  // namespace

SourceRecordModel::SourceRecordModel(QObject* parent) : QAbstractTableModel(parent) {}

void SourceRecordModel::SetRecords(std::vector<CommonTypeLimsMatchRec> records) {
  beginResetModel();
  records_ = std::move(records);
  endResetModel();
}

int SourceRecordModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so any valid parent reports zero.
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int SourceRecordModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant SourceRecordModel::data(const QModelIndex& index, int role) const {
  // Rows past the end give an empty value instead of indexing beyond records_.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const CommonTypeLimsMatchRec& record = records_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return Text(record, index.column());
    case kSortRole:
      return SortKey(record, index.column());
    case Qt::TextAlignmentRole:
      // Only the value column is right-aligned; every other column takes the view's default
      // alignment.
      return index.column() == kValue ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
      return {};
  }
}

QVariant SourceRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumnCount] = {"Location", "Test",   "User key", "Collected", "Value",
                                                     "Units",    "Symbol", "Note",     "User"};
  // kHeaders lists the Column names in enum order; any section outside 0 to kColumnCount-1 gives
  // an empty value.
  if (section < 0 || section >= kColumnCount) return {};
  return tr(kHeaders[section]);
}

}  // namespace k27305
