#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k27305 {

// One error item of a failed answer, e.g. Code "error", Description "invalid_grant".
class CFFError {
 public:
  std::string Code;
  std::string Description;

  // A flat scan meant for an object of string members (or an array of them), not a JSON parse: "[" and
  // "]" are dropped, the text is split at ",", and each piece gives one item whose Code is the member name
  // and whose Description is the value without its quotes. Kept exactly as the platform's tools read these
  // answers: a number loses its first and last digit, a value is cut at a "," or ":", and the scan stops at
  // the first piece without ":", keeping the items before it.
  std::vector<CFFError> ParseText(std::string_view sResponseText) const;
};

}  // namespace k27305
