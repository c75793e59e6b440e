#include "config/app_config.h"

#include <limits>

#include "util/number_text.h"

namespace k27305 {

QENConfiguration& AppConfig() {
  static QENConfiguration config;
  return config;
}

int WholeNumberSetting(std::string_view key) {
  const auto value = ParseDouble(AppConfig().item(key));
  if (!value) return 0;
  return static_cast<int>(
      WholePartInRange(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace k27305
