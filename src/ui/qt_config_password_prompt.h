#pragma once

#include <optional>
#include <string>

#include "config/save_configuration.h"

class QWidget;

namespace k27305 {

// Asks for the configuration password in a masked field before a protected save.
class QtConfigPasswordPrompt final : public ConfigPasswordPrompt {
 public:
  explicit QtConfigPasswordPrompt(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> AskConfigPassword() override;

 private:
  QWidget* parent_;
};

// Saves the configuration, asking for its password where needed, and shows "Saved successfully" or
// "Unable to save configuration". Answers whether it was saved.
bool SaveConfigurationWithMessage(QWidget* parent);

}  // namespace k27305
