#pragma once

#include <stdexcept>
#include <string>

namespace k27305 {

// A container or store misuse with its classic error number (1001 invalid key or non-empty table,
// 457 duplicate key, 5 missing key, 9 bad index, 10781 undefined configuration key).
class NumberedError : public std::runtime_error {
 public:
  NumberedError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

}  // namespace k27305
