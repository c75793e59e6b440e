/*
 * Prints the failed property to standard error, then aborts so the fuzzer keeps the input as a
 * crash.
 */
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace k27305::fuzzing {

void PropertyFailed(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace k27305::fuzzing
