#pragma once

#include <QAbstractListModel>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_activity.h"

namespace k27305 {

// The lines of the activity list for a list view, with the clearing rules of the activity list: a batch of
// lines becomes one insertion, a clear one reset, so tens of thousands of lines stay cheap to show.
class ActivityListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ActivityListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Adds the lines in order as activity reports, clearing the list where the rules say so.
  void AddLines(const std::vector<std::string>& lines);
  // Adds a line without the clearing rules.
  void AppendWithoutRules(std::string_view line);
  void Clear();

  // The line added last, none after a clear.
  std::optional<int> SelectedRow() const;
  const std::vector<std::string>& Lines() const { return list_.Lines(); }

 private:
  ActivityList list_;
};

}  // namespace k27305
