#pragma once

#include <string>
#include <vector>

namespace k27305 {

// Logbook cross-references as three parallel lists: logbook id (text), facility, location text.
struct LogbookXref {
  std::vector<std::string> ids;
  std::vector<std::string> facilities;
  std::vector<std::string> locations;
  bool Empty() const { return ids.empty(); }
  void Clear() {
    ids.clear();
    facilities.clear();
    locations.clear();
  }
};

// The logbook cross-references declared by the source's bench sheets (filled while reading the source).
LogbookXref& SourceLogbookXref();

}  // namespace k27305
