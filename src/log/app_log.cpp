#include "log/app_log.h"

namespace k27305 {

// A function-local static, built on the first call and shared by every caller afterwards.
QENLoggerTXT& AppLog() {
  static QENLoggerTXT log;
  return log;
}

}  // namespace k27305
