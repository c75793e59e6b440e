/*
 * Keeps the process-wide configuration in a function-local static created on first use. It also
 * reads whole-number settings from it, logging a warning when a value falls outside int.
 */
#include "config/app_config.h"

#include <limits>
#include <string>

#include "log/app_log.h"
#include "util/number_text.h"

namespace k27305 {

QENConfiguration& AppConfig() {
  static QENConfiguration config;
  return config;
}

int WholeNumberSetting(std::string_view key) {
  const std::string text = AppConfig().item(key);
  const auto value = ParseDouble(text);
  if (!value) return 0;
  const int whole = static_cast<int>(
      WholePartInRange(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // Only a value clamped by the range differs from whole by a full unit or more: "1e300" warns,
  // "2.5" does not.
  if (*value >= static_cast<double>(whole) + 1 || *value <= static_cast<double>(whole) - 1) {
    AppLog().WriteLog("WARNING : The setting " + std::string(key) + " holds " + text +
                          ", beyond the whole numbers it can take; " + std::to_string(whole) + " is used.",
                      0);
  }
  return whole;
}

}  // namespace k27305
