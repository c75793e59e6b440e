/*
 * Reads custom bench sheets from a platform answer and logbook declarations from a facility's
 * SETTINGS rows, then joins them into the logbook cross-reference. BuildLogbookXref matches each
 * declaration to a plant by name, then to a bench sheet of that name belonging to that plant, then
 * to each location whose id the sheet's template names under "SystemID".
 */
#include "source/bench_sheets.h"

#include "log/app_log.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_recordset.h"
#include "source/answer_json.h"
#include "source/json_reader.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kBenchSheets = "GetCustomBenchSheets";
constexpr std::string_view kBenchMarker = "\\CLB:";
constexpr std::string_view kSystemId = "SystemID";
// A name of 7 characters or fewer yields an empty logbook number.
constexpr std::size_t kLogbookNumberFrom = 7;  // after "LBXREF_"
// The LIKE pattern only narrows the rows; ReadLogbookDeclaration drops rows whose value lacks the
// bench marker.
constexpr std::string_view kDeclarationsSql = "SELECT * from \"SETTINGS\" where Setting like 'LBXREF%'";

// Walks the JSON tree depth first and appends the text of every scalar member named exactly
// "SystemID" (case-sensitive), skipping nulls; a "SystemID" holding an array or object is searched
// like any other member.
void CollectSystemIds(const JsonValue& value, std::vector<std::string>& out) {
  if (value.IsArray()) {
    for (const JsonValue& item : value.AsArray()) CollectSystemIds(item, out);
  } else if (value.IsObject()) {
    for (const JsonMember& member : value.AsObject()) {
      if (member.name == kSystemId && !member.value.IsArray() && !member.value.IsObject()) {
        if (!member.value.IsNull()) out.push_back(member.value.ToText());
      } else {
        CollectSystemIds(member.value, out);
      }
    }
  }
}

void Log9(const std::string& line) { AppLog().WriteLog(line, 9); }

}  // namespace

std::vector<CustomBenchSheet> ReadCustomBenchSheets(const JsonValue& answer) {
  Log9("Get Nimbra Custom BenchSheets");
  const JsonArray& items = AnswerItems(answer, kBenchSheets);
  std::vector<CustomBenchSheet> sheets;
  sheets.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& item = AnswerObject(items[i], kBenchSheets, i);
    CustomBenchSheet sheet{MemberText(item, "locationId", kBenchSheets), MemberText(item, "benchSheetName", kBenchSheets),
                           MemberText(item, "template", kBenchSheets)};
    // The level is checked first so the message is not built when level 9 is off.
    if (AppLog().ShouldLog(9)) {
      Log9("Nimbra CBS: PlantID '" + sheet.plant_id + "' BenchSheet Name '" + sheet.name + "' Template '" +
           sheet.template_text + "'");
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<std::string> TemplateSystemIds(std::string_view template_text) {
  std::vector<std::string> ids;
  // A template whose text never contains "SystemID" is not parsed at all, so a non-JSON template
  // without ids logs no parse error.
  if (template_text.find(kSystemId) == std::string_view::npos) return ids;
  JsonReader reader;
  if (const auto parsed = reader.parse(template_text)) {
    CollectSystemIds(*parsed, ids);
  } else {
    Log9("Bench sheet template is not JSON, no locations taken from it: " + reader.ErrorText());
  }
  return ids;
}

std::optional<LogbookDeclaration> ReadLogbookDeclaration(std::string_view setting, std::string_view cur_value,
                                                         std::string_view facility) {
  const std::size_t marker = cur_value.find(kBenchMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  // For setting "LBXREF_5" and value "North\CLB:Daily" this gives logbook "5", plant "North" and
  // bench sheet "Daily"; only the first marker splits, so any later marker stays in the bench
  // sheet name.
  return LogbookDeclaration{
      std::string(setting.size() > kLogbookNumberFrom ? setting.substr(kLogbookNumberFrom) : std::string_view()),
      std::string(cur_value.substr(0, marker)), std::string(cur_value.substr(marker + kBenchMarker.size())),
      std::string(facility)};
}

std::vector<LogbookDeclaration> ReadLogbookDeclarations(OdbcConnection& connection, std::string_view facility) {
  Log9("Tessary Logbook xref setup for facility '" + std::string(facility) + "'");
  std::vector<LogbookDeclaration> declarations;
  OdbcRecordset rows = connection.Query(kDeclarationsSql);
  for (; !rows.Eof(); rows.MoveNext()) {
    const auto declared = ReadLogbookDeclaration(ColumnText(rows.Value("Setting"), "Setting"),
                                                 ColumnText(rows.Value("CurValue"), "CurValue"), facility);
    if (!declared) continue;
    Log9("Tessary LB Xref added - Facility '" + declared->facility + "' LB# '" + declared->logbook + "' Plant '" +
         declared->plant + "' Nimbra LB '" + declared->bench_sheet + "'");
    declarations.push_back(*declared);
  }
  return declarations;
}

int FindNoCase(std::string_view value, int start, const std::vector<std::string>& list) {
  // A negative start counts as 0; a start at or past the end gives -1.
  for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < list.size(); ++i) {
    if (EqualsNoCase(list[i], value)) return static_cast<int>(i);
  }
  return -1;
}

void BuildLogbookXref(const std::vector<LogbookDeclaration>& declarations,
                      const std::vector<CustomBenchSheet>& bench_sheets, const NimbraReference& reference,
                      LogbookXref& xref) {
  // The xref is cleared before the early return, so an empty declaration list leaves an empty
  // cross-reference rather than old entries.
  xref.Clear();
  if (declarations.empty()) return;
  Log9("Set up Tessary Xref to Nimbra Custom Bench Sheets");

  // The names are copied in the same order, so a position found by FindNoCase indexes
  // reference.Plants(), bench_sheets and reference.Locations() directly.
  std::vector<std::string> plant_names;
  for (const SourcePlant& plant : reference.Plants()) plant_names.push_back(plant.name);
  std::vector<std::string> sheet_names;
  for (const CustomBenchSheet& sheet : bench_sheets) sheet_names.push_back(sheet.name);
  std::vector<std::string> location_ids;
  for (const SourceLocation& location : reference.Locations()) location_ids.push_back(location.id);

  for (const LogbookDeclaration& declared : declarations) {
    const int plant = FindNoCase(declared.plant, 0, plant_names);
    if (plant < 0) continue;
    const std::string& plant_id = reference.Plants()[static_cast<std::size_t>(plant)].id;
    int sheet = FindNoCase(declared.bench_sheet, 0, sheet_names);
    // Several plants can have a sheet of the same name, so the search resumes after each hit until
    // one belongs to the declared plant's id. If matches sit at 2 and 5 and only 5 belongs to the
    // plant, sheet 5 is used.
    while (sheet >= 0 && bench_sheets[static_cast<std::size_t>(sheet)].plant_id != plant_id) {
      sheet = FindNoCase(declared.bench_sheet, sheet + 1, sheet_names);
    }
    if (sheet < 0) continue;
    // A template naming three system ids, two of them known locations, adds two entries for the
    // same logbook. An unknown id is skipped, and only the first location with a given id is used.
    for (const std::string& system_id : TemplateSystemIds(bench_sheets[static_cast<std::size_t>(sheet)].template_text)) {
      const int location = FindNoCase(system_id, 0, location_ids);
      if (location < 0) continue;
      const std::string& path = reference.Locations()[static_cast<std::size_t>(location)].path;
      // The three vectors grow together, so position i of each describes one entry.
      xref.ids.push_back(declared.logbook);
      xref.facilities.push_back(declared.facility);
      xref.locations.push_back(path);
      Log9("Tessary Xref to LB found - ID '" + declared.logbook + "' Facility '" + declared.facility + "' Xref '" +
           path + "'");
    }
  }
}

}  // namespace k27305
