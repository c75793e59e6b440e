#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "target/common_unit_convert.h"

namespace k27305 {

// The 100 slots of the unit conversion table as rows: enabled, from unit, conversion type, factor (for a
// multiplication only) and to unit. The vertical header shows the slot number.
class UnitConversionModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kEnabled, kFromUnit, kType, kFactor, kToUnit, kColumnCount };

  explicit UnitConversionModel(QObject* parent = nullptr);

  void SetRows(std::vector<UnitConversionRow> rows);
  const std::vector<UnitConversionRow>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // "Multiplication", "Degrees F to C", "Degrees C to F".
  static QStringList TypeNames();
  static QString TypeName(UnitConversionType type);

 private:
  std::vector<UnitConversionRow> rows_;
};

}  // namespace k27305
