#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source/json_value.h"
#include "source/logbook_xref.h"
#include "source/nimbra_reference.h"

namespace k27305 {

class OdbcConnection;

// One custom bench sheet of the platform.
struct CustomBenchSheet {
  std::string plant_id;  // locationId
  std::string name;      // benchSheetName
  std::string template_text;
};

// A target logbook that a facility declares as fed by a bench sheet of a plant.
struct LogbookDeclaration {
  std::string logbook;      // the target logbook number, as text
  std::string plant;        // the plant's name
  std::string bench_sheet;  // the bench sheet's name
  std::string facility;
};

// Reads the custom bench sheets answer (a list of {locationId, benchSheetName, template}), logging each.
std::vector<CustomBenchSheet> ReadCustomBenchSheets(const JsonValue& answer);

// The system ids a bench sheet template names: the "SystemID" members of the template's JSON text, in
// order. None when the template is not JSON or names none.
std::vector<std::string> TemplateSystemIds(std::string_view template_text);

// One settings row "LBXREF_<n>" with the value plant + "\CLB:" + bench sheet; none without that marker.
std::optional<LogbookDeclaration> ReadLogbookDeclaration(std::string_view setting, std::string_view cur_value,
                                                         std::string_view facility);

// The logbook declarations of one facility, from its SETTINGS table, each logged.
std::vector<LogbookDeclaration> ReadLogbookDeclarations(OdbcConnection& connection, std::string_view facility);

// The first position from `start` on whose element equals `value` ignoring case; -1 when none.
int FindNoCase(std::string_view value, int start, const std::vector<std::string>& list);

// Fills `xref` (emptied first) with one entry (logbook, facility, location path) per location that the
// template of a declaration's bench sheet names. The bench sheet is the first of the declared name whose
// plant is the declared plant; plants, bench-sheet names and system ids compare ignoring case.
void BuildLogbookXref(const std::vector<LogbookDeclaration>& declarations,
                      const std::vector<CustomBenchSheet>& bench_sheets, const NimbraReference& reference,
                      LogbookXref& xref);

}  // namespace k27305
