/*
 * Exposes unit conversion rows for editing in a table: a check box for enabled, text for the two
 * units and the factor, and the conversion type picked by its display name. kTypes fixes the order
 * of those names, and setData maps a picked name back through that same order. The factor applies
 * only to a multiplication: for the degree conversions it shows empty and cannot be edited.
 * Changing a row's type refreshes both the type and the factor cells, and SetRows replaces all
 * rows in a model reset.
 */
#include "ui/unit_conversion_model.h"

#include "ui/qt_text.h"

namespace k27305 {
namespace {

// A type's position here equals its name's position in TypeNames. Example: picking "Degrees C to
// F" gives index 2, which maps back to kTypes[2], DegreesCToF.
constexpr UnitConversionType kTypes[] = {UnitConversionType::Multiplication, UnitConversionType::DegreesFToC,
                                         UnitConversionType::DegreesCToF};

}  // namespace

UnitConversionModel::UnitConversionModel(QObject* parent) : QAbstractTableModel(parent) {}

QStringList UnitConversionModel::TypeNames() {
  QStringList names;
  for (const UnitConversionType type : kTypes) names << TypeName(type);
  return names;
}

QString UnitConversionModel::TypeName(UnitConversionType type) {
  switch (type) {
    case UnitConversionType::DegreesFToC:
      return "Degrees F to C";
    case UnitConversionType::DegreesCToF:
      return "Degrees C to F";
    // Multiplication, and any value outside the listed cases, reach the "Multiplication" name
    // after the switch.
    case UnitConversionType::Multiplication:
      break;
  }
  return "Multiplication";
}

void UnitConversionModel::SetRows(std::vector<UnitConversionRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int UnitConversionModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UnitConversionModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant UnitConversionModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const UnitConversionRow& row = rows_[static_cast<std::size_t>(index.row())];
  const bool multiplication = row.type == UnitConversionType::Multiplication;
  // The enabled column answers only the check state role, so its cell shows no text.
  if (index.column() == kEnabled) {
    return role == Qt::CheckStateRole ? QVariant(row.enabled ? Qt::Checked : Qt::Unchecked) : QVariant();
  }
  // EditRole returns the same text as DisplayRole, so an editor opens on the shown value. For the
  // type column that value is the name setData later looks up.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case kFromUnit:
      return ToQString(row.from_unit);
    case kType:
      return TypeName(row.type);
    case kFactor:
      // A degree conversion keeps its stored factor but shows an empty cell.
      return multiplication ? ToQString(row.factor) : QString();
    case kToUnit:
      return ToQString(row.to_unit);
    default:
      return {};
  }
}

QVariant UnitConversionModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1 in the vertical header.
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const kHeaders[] = {"Enabled", "From unit", "Conversion", "Factor", "To unit"};
  return section >= 0 && section < kColumnCount ? QString(kHeaders[section]) : QVariant();
}

Qt::ItemFlags UnitConversionModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The enabled cell is toggled through its check box and is not opened in an editor.
  if (index.column() == kEnabled) return flags | Qt::ItemIsUserCheckable;
  const bool multiplication =
      rows_[static_cast<std::size_t>(index.row())].type == UnitConversionType::Multiplication;
  // Example: in a DegreesFToC row, the factor cell lacks ItemIsEditable, while the unit and type
  // cells keep it.
  if (index.column() != kFactor || multiplication) flags |= Qt::ItemIsEditable;
  return flags;
}

bool UnitConversionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  UnitConversionRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (index.column() == kEnabled && role == Qt::CheckStateRole) {
    // Only Qt::Checked enables the row; any other check state disables it.
    row.enabled = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
  } else if (role != Qt::EditRole) {
    return false;
  } else if (index.column() == kFromUnit) {
    row.from_unit = ToStdString(value.toString());
  } else if (index.column() == kToUnit) {
    row.to_unit = ToStdString(value.toString());
  } else if (index.column() == kFactor) {
    // The factor is trimmed before it is stored; the units are stored as typed.
    row.factor = ToStdString(value.toString().trimmed());
  } else if (index.column() == kType) {
    // A name not in TypeNames returns false and leaves the type unchanged.
    const int type = TypeNames().indexOf(value.toString());
    if (type < 0) return false;
    row.type = kTypes[type];
    // kType and kFactor are adjacent columns, so this range covers both; the factor's shown text
    // depends on the type.
    emit dataChanged(this->index(index.row(), kType), this->index(index.row(), kFactor));
    return true;
  } else {
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

}  // namespace k27305
