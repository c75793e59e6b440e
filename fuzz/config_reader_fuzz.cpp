// The configuration file as it may be found on disk: any bytes, read over the whole tree of settings. A file
// that is read gives every setting a value that saves and reads back the same.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "config_fuzz_support.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  k27305::fuzzing::ReadConfigurationFile(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
