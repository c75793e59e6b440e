// The enciphered configuration file: the fuzzer's bytes are the data part as it is deciphered, sealed under
// the program key as a save seals it, so that the reader's decipher-and-parse path sees every shape of
// content. Seeds are data parts of real configuration files.

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/content_cipher.h"
#include "config/program_key.h"
#include "config_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace k27305;
  static const CipherKey key = ProgramCipherKey(kConfigDataKeyPurpose);
  const std::string plain(reinterpret_cast<const char*>(data), size);
  const std::string sealed = SealText(key, plain, "qenconfigurationxml data");
  fuzzing::ReadConfigurationFile(
      "<?xml version=\"1.0\"?>\n<qenconfigurationxml><spec version=\"1\" "
      "encrypted=\"True\">spec</spec><data>" +
      sealed + "</data></qenconfigurationxml>\n");
  return 0;
}
