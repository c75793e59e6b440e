#include "config/app_config.h"

#include "util/number_text.h"

namespace k27305 {

QENConfiguration& AppConfig() {
  static QENConfiguration config;
  return config;
}

int WholeNumberSetting(std::string_view key) {
  const auto value = ParseDouble(AppConfig().item(key));
  return value ? static_cast<int>(*value) : 0;
}

}  // namespace k27305
