#include "config/app_config.h"

namespace k27305 {

QENConfiguration& AppConfig() {
  static QENConfiguration config;
  return config;
}

}  // namespace k27305
