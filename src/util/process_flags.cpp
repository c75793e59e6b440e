#include "util/process_flags.h"

namespace k27305 {

// A function-local static, built on the first call (thread-safe since C++11) and shared by every
// caller for the rest of the process.
ProcessFlags& AppFlags() {
  static ProcessFlags flags;
  return flags;
}

}  // namespace k27305
