#pragma once
// Answers the program's message boxes with given answers, in order, and records them.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/qen_msg_box_handler.h"
#include "support/recorded_boxes.h"

namespace k27305::testing {

// Like RecordedBoxes, but the next boxes take the queued answers (then their default button). Boxes may come
// from an import's worker thread.
class ScriptedBoxes final : public MsgBoxPresenter {
 public:
  ScriptedBoxes() {
    AppMsgBox().SilentOperation(false);
    AppMsgBox().Presenter(this);
  }
  ~ScriptedBoxes() override { AppMsgBox().Presenter(nullptr); }
  ScriptedBoxes(const ScriptedBoxes&) = delete;
  ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

  void Queue(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }

  int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
           const std::optional<std::string>&, const std::optional<long>&) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back({std::string(prompt), title.value_or("")});
    if (answers_.empty()) return DefaultAnswer(buttons);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::vector<RecordedBox> Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }
  bool Saw(std::string_view text) const {
    for (const RecordedBox& box : Boxes()) {
      if (box.prompt.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::vector<RecordedBox> boxes_;
};

}  // namespace k27305::testing
