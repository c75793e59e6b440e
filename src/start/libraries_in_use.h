#pragma once

#include <string>
#include <vector>

namespace k27305 {

// A library the program is built with, as the about box lists it.
struct LibraryInUse {
  std::string name;
  std::string
      version;  // the version linked at run time where the library tells it, else the one built against
  std::string licence;
  std::string purpose;
};

// The libraries of the core: HTTPS, encryption, XML and database access.
std::vector<LibraryInUse> CoreLibrariesInUse();

}  // namespace k27305
