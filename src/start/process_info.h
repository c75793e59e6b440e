#pragma once

#include <cstdint>

namespace k27305 {

// Kernel id of the calling thread.
std::int64_t CurrentThreadId();
// Id of this process; stands in for the module handle in the start-up diagnostics.
std::int64_t CurrentProcessId();

}  // namespace k27305
