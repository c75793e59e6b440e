#pragma once
// Records the program's message boxes instead of showing them, for tests that check what a person would see.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/qen_msg_box_handler.h"

namespace k27305::testing {

struct RecordedBox {
  std::string prompt;
  std::string title;
};

class RecordedBoxes final : public MsgBoxPresenter {
 public:
  RecordedBoxes() {
    AppMsgBox().SilentOperation(false);
    AppMsgBox().Presenter(this);
  }
  ~RecordedBoxes() override { AppMsgBox().Presenter(nullptr); }
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;

  int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
           const std::optional<std::string>&, const std::optional<long>&) override {
    boxes.push_back({std::string(prompt), title.value_or("")});
    return DefaultAnswer(buttons);
  }

  // Whether some box's prompt contains `text`.
  bool Saw(std::string_view text) const {
    for (const RecordedBox& box : boxes) {
      if (box.prompt.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<RecordedBox> boxes;
};

}  // namespace k27305::testing
