#pragma once

#include <string>
#include <vector>

#include "source/c_request_header.h"

namespace k27305 {

// What came back from one completed HTTP exchange (after any redirects).
struct HttpAnswer {
  long status = 0;
  std::string status_text;
  // Headers of the final answer in the order received; names as the server spelt them.
  std::vector<CRequestHeader> headers;
  std::string body;
};

}  // namespace k27305
