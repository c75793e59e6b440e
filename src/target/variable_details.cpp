/*
 * Builds the per-facility variable details shown when picking variables. ReadVariableDetails walks
 * the gatherer facility by facility, opens each facility's connection and hands its variable ids
 * to ReadFacilityVariableDetails. That function reads the whole location table once, runs one
 * range query over the variable table and turns each wanted row into VariableDetails through
 * DetailsOfRow. Location ids become backslash-joined paths by following parent links in the
 * in-memory map. A facility whose connection or read fails is logged and left out of the result.
 */
#include "target/variable_details.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "log/log_activity.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/common_var_gatherer.h"
#include "target/connection_manager.h"
#include "target/facility_connection.h"
#include "target/tessary_connection.h"
#include "util/number_text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// One range query instead of one query per id; the caller drops rows outside the wanted set.
constexpr std::string_view kDetailsSql =
    "select varid,varnum,name,locid,vartype,units,decplaces,description,lims_loc,lims_test,lims_ud1,lims_ud2,"
    "lims_ud3 from vardesc where varid between ? and ?";
constexpr std::string_view kLocationsSql = "select locid,name,parentlocid from location";
constexpr char kPathSeparator = '\\';
// The stored decimal-places value that DecimalPlacesText shows as Not Fixed.
constexpr double kNotFixedDecimals = 9999;

struct Location {
  std::string name;
  std::optional<std::int64_t> parent;
};

using Locations = std::unordered_map<std::int64_t, Location>;

Locations ReadLocations(OdbcConnection& facility) {
  Locations locations;
  for (OdbcRecordset rows = facility.Query(kLocationsSql); !rows.Eof(); rows.MoveNext()) {
    const std::optional<double> id = ColumnNumber(rows.Value(std::size_t{0}));
    // Rows with a NULL id are skipped. The double is truncated to an integer key, and a later row
    // with the same id replaces an earlier one.
    if (!id) continue;
    const std::optional<double> parent = ColumnNumber(rows.Value(std::size_t{2}));
    locations[static_cast<std::int64_t>(*id)] =
        Location{ColumnText(rows.Value(std::size_t{1}), "location name"),
                 parent ? std::optional<std::int64_t>(static_cast<std::int64_t>(*parent)) : std::nullopt};
  }
  return locations;
}

// The names from the top of the tree down to the location; a parent that is missing or leads round in a
// circle ends the path.
std::string GetLocationPath(const Locations& locations, std::optional<double> locid) {
  if (!locid) return {};
  std::vector<const std::string*> names;
  std::optional<std::int64_t> current = static_cast<std::int64_t>(*locid);
  // The size bound stops a circle: at most one more name than the table holds is collected.
  while (current && names.size() <= locations.size()) {
    const auto found = locations.find(*current);
    if (found == locations.end()) break;
    names.push_back(&found->second.name);
    current = found->second.parent;
  }
  std::string path;
  // Names were gathered from the location upwards, so they are joined in reverse. For example,
  // location 3 under 2 under 1 gives the names of 1, 2 and 3, in that order.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!path.empty()) path += kPathSeparator;
    path += **name;
  }
  return path;
}

VariableDetails DetailsOfRow(const OdbcRecordset& row, const Locations& locations) {
  const auto text = [&](std::string_view column) { return ColumnText(row.Value(column), column); };
  const std::string vartype = text("vartype");
  VariableDetails details;
  details.number = text("varnum");
  details.name = text("name");
  details.location = GetLocationPath(locations, ColumnNumber(row.Value("locid")));
  details.units = text("units");
  // An empty type gives an empty frequency and kind without calling the type lookups.
  details.frequency = vartype.empty() ? std::string() : VarTypeFrequencyName(vartype);
  details.kind = vartype.empty() ? std::string() : VarTypeKindName(vartype);
  details.decimals = DecimalPlacesText(ColumnNumber(row.Value("decplaces")));
  details.description = text("description");
  details.lims_loc = text("lims_loc");
  details.lims_test = text("lims_test");
  details.lims_ud1 = text("lims_ud1");
  details.lims_ud2 = text("lims_ud2");
  details.lims_ud3 = text("lims_ud3");
  return details;
}

}  // namespace

std::string DecimalPlacesText(std::optional<double> decimals) {
  // Exactly 9999 shows Not Fixed; NULL goes through value_or and shows as 0.
  if (decimals && *decimals == kNotFixedDecimals) return "Not Fixed";
  return FormatShortest(decimals.value_or(0));
}

FacilityVariableDetails ReadFacilityVariableDetails(OdbcConnection& facility,
                                                    const std::vector<std::int32_t>& varids) {
  FacilityVariableDetails details;
  if (varids.empty()) return details;
  // The query covers the whole span: ids 5 and 900 fetch every row from 5 to 900, and the set then
  // keeps only the listed ids.
  const auto [lowest, highest] = std::minmax_element(varids.begin(), varids.end());
  const std::unordered_set<std::int32_t> wanted(varids.begin(), varids.end());
  const Locations locations = ReadLocations(facility);

  OdbcStatement query(facility, kDetailsSql, false);
  query.AddParameter(DbType::kInteger);
  query.AddParameter(DbType::kInteger);
  query.SetValue(0, std::int64_t{*lowest});
  query.SetValue(1, std::int64_t{*highest});
  for (OdbcRecordset rows = query.ExecuteQuery(); !rows.Eof(); rows.MoveNext()) {
    const std::optional<double> varid = ColumnNumber(rows.Value("varid"));
    if (!varid || !wanted.contains(static_cast<std::int32_t>(*varid))) continue;
    // If an id repeats, emplace keeps its first row.
    details.emplace(static_cast<std::int32_t>(*varid), DetailsOfRow(rows, locations));
  }
  return details;
}

std::optional<VariableDetailsByFacility> ReadVariableDetails(const CommonVarGatherer& gatherer) {
  ConnectionManager manager;
  // Without usable connection settings the whole read gives none, not an empty map.
  if (!InitConnectionManager(manager)) return std::nullopt;
  VariableDetailsByFacility all;
  // The walk runs on a copy, since moving the cursors needs a non-const gatherer.
  CommonVarGatherer walk = gatherer;
  for (walk.MoveFirst(); !walk.EOF_Facility(); walk.MoveNext_Facility()) {
    const std::string facility = walk.Current_Facility();
    std::vector<std::int32_t> varids;
    // The variable cursor is read to its end for the current facility before the facility cursor
    // moves.
    for (; !walk.EOF_Variable(); walk.MoveNext_Variable()) varids.push_back(walk.Current_Variable());
    std::string error_text;
    std::optional<OdbcConnection> connection = OpenFacilityConnection(manager, facility, error_text);
    // A facility that cannot be opened gets no entry in the result; its failure goes to the
    // activity list.
    if (!connection) {
      LogActivity("Unable to read the variable details of facility " + facility + ": " + error_text, 0);
      continue;
    }
    try {
      all.emplace(facility, ReadFacilityVariableDetails(*connection, varids));
    } catch (const std::exception& error) {
      LogActivity("Unable to read the variable details of facility " + facility + ": " + error.what(), 0);
    }
    // Reached after a success or after a caught std::exception, so the connection is closed either
    // way.
    connection->Close();
  }
  return all;
}

}  // namespace k27305
