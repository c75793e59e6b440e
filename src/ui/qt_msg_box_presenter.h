#pragma once

#include "log/qen_msg_box_handler.h"

namespace k27305 {

// Shows the program's message boxes as Qt message boxes: the button set, default button and icon of the
// classic flags, and the classic answer codes.
class QtMsgBoxPresenter final : public MsgBoxPresenter {
 public:
  int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
           const std::optional<std::string>& help_file, const std::optional<long>& context) override;
};

}  // namespace k27305
