#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "import/facility_last_runs.h"

namespace k27305 {

// The facilities of the last-run viewer, one row each: facility, name, last run, lock date, and who stored
// the date from where.
class LastRunTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kFacility, kName, kLastRun, kLockDate, kAuditUser, kWorkStation, kNetUser, kIp, kLocalPath };
  static constexpr int kColumnCount = kLocalPath + 1;

  explicit LastRunTableModel(QObject* parent = nullptr);

  void SetRows(std::vector<FacilityLastRun> rows);
  const std::vector<FacilityLastRun>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<FacilityLastRun> rows_;
};

}  // namespace k27305
