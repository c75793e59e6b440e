#pragma once

#include <string>

namespace k27305 {

// One request header, sent as given.
struct CRequestHeader {
  std::string key;
  std::string Value;
};

}  // namespace k27305
