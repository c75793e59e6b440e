#pragma once

#include <QObject>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/activity_sink.h"

namespace k27305 {

class ActivityListModel;

// The activity sink of the window. Lines reported on the window thread go into the list at once; lines from
// an import's worker thread are queued and handed over in batches on the window thread, in order.
class ActivityForwarder : public QObject, public ActivitySink {
  Q_OBJECT

 public:
  ActivityForwarder(ActivityListModel& model, QObject* parent);

  // Thread-safe.
  void AddActivityLine(std::string_view line) override;

 signals:
  // Lines were added to the model (on the window thread).
  void LinesAdded();

 private:
  void Drain();

  ActivityListModel& model_;
  std::mutex mutex_;
  std::vector<std::string> pending_;
  bool drain_posted_ = false;
};

}  // namespace k27305
