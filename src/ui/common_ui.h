#pragma once

#include <QMainWindow>
#include <string_view>

#include "log/activity_sink.h"

class QListWidget;

namespace k27305 {

// The main window of an interactive run. For now it shows the activity list; every activity report of the
// program lands there while the window is the activity sink.
class CommonUI : public QMainWindow, public ActivitySink {
  Q_OBJECT

 public:
  explicit CommonUI(QWidget* parent = nullptr);

  // Adds the line and selects it, clearing the list first when it holds more than 32000 lines and again
  // afterwards when it holds more than 20000.
  void AddActivityLine(std::string_view line) override;

  QListWidget* lstActivityLog() const { return lstActivityLog_; }

 private:
  QListWidget* lstActivityLog_;
};

}  // namespace k27305
