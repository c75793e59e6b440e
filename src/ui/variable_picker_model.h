#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace k27305 {

// The rows of the variable picker: one per variable, its texts column by column, a tick box in the first
// column. The first three columns are the facility id, the variable id and the facility name.
class VariablePickerModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kFacilityIdColumn = 0;
  static constexpr int kVariableIdColumn = 1;
  static constexpr int kFacilityColumn = 2;
  // Searching looks at the first thirteen columns.
  static constexpr int kSearchedColumns = 13;

  explicit VariablePickerModel(QStringList headers, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Replaces every row; `cells` holds the texts of one row after another, `columnCount()` per row.
  void SetRows(std::vector<std::string> cells);

  const std::string& Cell(int row, int column) const;
  bool Ticked(int row) const { return ticked_[static_cast<std::size_t>(row)] != 0; }
  // Ticks or clears every row, hidden or not.
  void TickAll(bool ticked);
  // Ticks or clears the given rows.
  void Tick(const std::vector<int>& rows, bool ticked);
  int TickedCount() const;

  // The facility column upper-cased, and the searched columns upper-cased and joined by kSearchSeparator
  // (made on first use).
  const QString& FacilityUpper(int row) const;
  const QString& SearchText(int row) const;
  static constexpr QChar kSearchSeparator = QChar(0x1f);

 private:
  QStringList headers_;
  std::vector<std::string> cells_;
  std::vector<char> ticked_;
  mutable std::vector<QString> facility_upper_;
  mutable std::vector<QString> search_text_;
};

// Shows the rows of the chosen facility ("All" for every facility) that hold the search text in one of their
// first thirteen columns, both compared upper-cased.
class VariableFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit VariableFilterProxy(QObject* parent = nullptr);

  void SetFilter(const QString& facility, const QString& search);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  QString facility_;  // upper case; empty for all
  QString search_;    // upper case
};

}  // namespace k27305
