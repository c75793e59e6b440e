#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "source/common_type_lims_match_rec.h"

namespace k27305 {

// The records of a source read, one row each: location, test, user key, collected date, value, units,
// symbol, note, user. The sort role (Qt::UserRole) orders dates by time and numbers by value.
class SourceRecordModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kLocation, kTest, kUserKey, kCollected, kValue, kUnits, kSymbol, kNote, kUser };
  static constexpr int kColumnCount = kUser + 1;
  static constexpr int kSortRole = Qt::UserRole;

  explicit SourceRecordModel(QObject* parent = nullptr);

  void SetRecords(std::vector<CommonTypeLimsMatchRec> records);
  void Clear() { SetRecords({}); }
  const std::vector<CommonTypeLimsMatchRec>& Records() const { return records_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<CommonTypeLimsMatchRec> records_;
};

}  // namespace k27305
