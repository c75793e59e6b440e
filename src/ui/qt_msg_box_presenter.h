#pragma once

#include "log/qen_msg_box_handler.h"

namespace k27305 {

// Shows the program's message boxes as Qt message boxes: the button set, default button, icon and help button
// of the classic flags, and the classic answer codes. Boxes asked for on another thread are shown on the
// window thread while that thread waits.
class QtMsgBoxPresenter final : public MsgBoxPresenter {
 public:
  int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
           const std::optional<std::string>& help_file, const std::optional<long>& context) override;

 private:
  int ShowHere(std::string_view prompt, int buttons, const std::optional<std::string>& title,
               const std::optional<std::string>& help_file, const std::optional<long>& context);
};

}  // namespace k27305
