/*
 * Hands activity lines to the list model on the window thread. Lines from the window thread go in
 * directly; other threads append to a locked queue and post a single queued Drain that moves the
 * whole batch.
 */
#include "ui/activity_forwarder.h"

#include <QMetaObject>
#include <QThread>

#include "ui/activity_list_model.h"

namespace k27305 {

ActivityForwarder::ActivityForwarder(ActivityListModel& model, QObject* parent)
    : QObject(parent), model_(model) {}

void ActivityForwarder::AddActivityLine(std::string_view line) {
  if (QThread::currentThread() == thread()) {
    // Lines still queued from the worker came first.
    Drain();
    model_.AddLines({std::string(line)});
    emit LinesAdded();
    return;
  }
  std::lock_guard lock(mutex_);
  pending_.emplace_back(line);
  // Only one Drain is posted at a time; lines arriving before it runs join the same batch.
  if (!drain_posted_) {
    drain_posted_ = true;
    QMetaObject::invokeMethod(this, &ActivityForwarder::Drain, Qt::QueuedConnection);
  }
}

void ActivityForwarder::Drain() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    // The queue is swapped out under the lock, so the model is updated without holding it.
    lines.swap(pending_);
    drain_posted_ = false;
  }
  if (lines.empty()) return;
  model_.AddLines(lines);
  emit LinesAdded();
}

}  // namespace k27305
