#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace k27305 {

class CommonVarGatherer;
class OdbcConnection;

// What a person sees of one variable when picking variables to import.
struct VariableDetails {
  std::string number;
  std::string name;
  std::string location;  // the location's path, e.g. "North Plant\Filters\Filter 1"
  std::string units;
  std::string frequency;  // "Day", "15 Minutes", ...
  std::string kind;       // "Parameter", "Text Parameter" or "Calculated"
  std::string decimals;   // "Not Fixed" for 9999, "0" when empty
  std::string description;
  std::string lims_loc;
  std::string lims_test;
  std::string lims_ud1;
  std::string lims_ud2;
  std::string lims_ud3;
};

// The details of the variables of one facility by variable id.
using FacilityVariableDetails = std::unordered_map<std::int32_t, VariableDetails>;
// By facility id (upper case).
using VariableDetailsByFacility = std::unordered_map<std::string, FacilityVariableDetails>;

// The text shown for a variable's decimal places.
std::string DecimalPlacesText(std::optional<double> decimals);

// Reads the details of the listed variables of one open facility connection: one query over the facility's
// variable table for the whole id range of `varids` and one read of its location table. Variables without a
// row are left out. Throws OdbcError when the facility cannot be read.
FacilityVariableDetails ReadFacilityVariableDetails(OdbcConnection& facility,
                                                    const std::vector<std::int32_t>& varids);

// Reads the details of every variable of the gatherer, facility by facility. A facility that cannot be opened
// or read contributes nothing (its variables keep empty details) and is reported in the activity list. None
// when the connection settings cannot be used.
std::optional<VariableDetailsByFacility> ReadVariableDetails(const CommonVarGatherer& gatherer);

}  // namespace k27305
