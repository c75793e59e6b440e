#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace k27305 {

class QENConfiguration;

// Numbered settings as an editable table: row n (from 1) holds the settings of entry n, one column each.
// Values are kept as the stored texts until they are stored again.
class KeyTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Column {
    enum class Kind {
      kSwitch,  // a tick box stored as "TRUE" or "FALSE"; ticked only for "TRUE"
      kText,    // free text, trimmed when edited
      kLabel,   // a fixed text, not a setting
    };
    QString header;
    Kind kind = Kind::kText;
    std::function<std::string(int)> key;           // the setting of entry n (not for a label)
    std::function<QString(int)> label;             // the text of entry n (for a label)
    std::function<std::string(std::string)> tidy;  // turns an edited text into the stored one; none keeps it
  };

  KeyTableModel(int rows, std::vector<Column> columns, QObject* parent = nullptr);

  void Load(const QENConfiguration& config);
  void Store(QENConfiguration& config) const;
  // The stored text of a cell (row and column from 0).
  const std::string& Value(int row, int column) const;
  std::string Key(int row, int column) const;
  std::vector<std::string> Keys() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  std::string& Cell(int row, int column);

  int rows_;
  std::vector<Column> columns_;
  std::vector<std::string> values_;  // row by row
};

}  // namespace k27305
