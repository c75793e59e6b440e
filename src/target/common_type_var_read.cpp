// Loading the catalogue from the database: the symbol list, one record per gathered variable and the
// logbook cross-references of every facility.

#include <charconv>
#include <exception>
#include <limits>

#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/common_type_var.h"
#include "target/common_var_gatherer.h"
#include "target/connection_manager.h"
#include "target/facility_connection.h"
#include "target/tessary_connection.h"
#include "util/decimal_places.h"
#include "util/number_text.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// Shown in a message box, unlike the other failures, which only go to the activity log.
constexpr std::string_view kInitFailedMessage = "Unable to init Corvane Tessary Connection Manager";
// The symbol list holds at most this many entries, taken from the first rows in ID order.
constexpr std::size_t kSymbolPositions = 15;

// Row order is what counts: the Nth row becomes symbol position N, whatever its ID value.
constexpr std::string_view kSymbolsSql = "SELECT * FROM SYMBOLS ORDER BY ID";
constexpr std::string_view kVariableSql =
    "select "
    "varid,varnum,name,vartype,units,decplaces,description,SOURCE_CNN_APPROVAL,lims_loc,lims_test,lims_ud1,"
    "lims_ud2,lims_ud3,allowsymbol,limit_to_list,list from vardesc where varid=?";
// The rule and factor columns pair up by number, and pair i applies to symbol position i.
constexpr std::string_view kSymbolRulesSql =
    "select symbolrule1,symbolrule2,symbolrule3,symbolrule4,symbolrule5,symbolrule6,symbolrule7,symbolrule8,"
    "symbolrule9,symbolrule10,"
    "symbolfactor1,symbolfactor2,symbolfactor3,symbolfactor4,symbolfactor5,symbolfactor6,symbolfactor7,"
    "symbolfactor8,symbolfactor9,symbolfactor10"
    " from vardesc where varid=?";
// Each matching setting names a logbook, and its CurValue column holds the location.
constexpr std::string_view kLogbookSql = "SELECT * from \"SETTINGS\" where Setting like 'LBXREF%'";
constexpr std::string_view kBenchSheetMark = "\\CLB:";

// A whole-number column; a value beyond 32 bits (a text column holding "1e12") is held at the nearest bound.
std::int32_t WholeColumn(const OdbcRecordset& row, std::string_view column) {
  // A null or non-numeric column gives 0.
  return static_cast<std::int32_t>(WholePartInRange(ColumnNumber(row.Value(column)).value_or(0),
                                                    std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
}

std::string TextColumn(const OdbcRecordset& row, std::string_view column) {
  return ColumnText(row.Value(column), column);
}

// A number for a message, in the shortest form (an exponent for a huge one).
std::string ShortestText(double number) {
  char buffer[32];
  // to_chars with no format writes the shortest text that reads back as the same double. 32 bytes
  // hold any such form.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

// The variable's decimal places; an empty column counts as 0. A count no value can carry (above 15,
// negative, not whole) would round every value wrongly or pad it with thousands of zeros; such a variable
// takes its values as they are entered, which loses no digit and invents none, and the log says so.
int CatalogueDecimalPlaces(const OdbcRecordset& row, const std::string& facility, std::int32_t VarId) {
  const DbValue& column = row.Value("decplaces");
  if (IsNull(column)) return 0;
  const std::optional<double> places = ColumnNumber(column);
  if (places && DecimalPlacesInRange(*places)) return static_cast<int>(*places);
  // A numeric count is shown as a number, for example 17 gives "17". Non-numeric text is shown
  // quoted, so an odd value is visible in the log.
  const std::string shown = places ? ShortestText(*places) : "'" + ColumnText(column, "decplaces") + "'";
  LogActivity("Variable " + std::to_string(VarId) + " of facility " + facility + " has " + shown +
                  " decimal places, which is not " + DecimalPlacesRangeText() +
                  "; its values are written as entered.",
              0);
  // This marker replaces the count, and it tells later writes to keep values as entered.
  return kDecimalsAsEntered;
}

std::vector<SymbolListEntry> ReadSymbolList(OdbcConnection& root) {
  std::vector<SymbolListEntry> symbols;
  // Stops after kSymbolPositions rows even if the table holds more.
  for (OdbcRecordset rows = root.Query(kSymbolsSql); !rows.Eof() && symbols.size() < kSymbolPositions;
       rows.MoveNext()) {
    const auto allow = ColumnNumber(rows.Value("AllowNumeric"));
    // AllowNumeric is true only for a value of exactly 1. A null or non-numeric value gives false.
    symbols.push_back({TextColumn(rows, "Symbol"), allow && *allow == 1});
  }
  return symbols;
}

// The statements that read one variable, prepared once per facility connection.
class VariableReader {
 public:
  // Both statements are prepared once with one integer parameter, then rebound for each variable
  // read on this connection.
  explicit VariableReader(OdbcConnection& facility)
      : variable_(facility, kVariableSql), rules_(facility, kSymbolRulesSql) {
    variable_.AddParameter(DbType::kInteger);
    rules_.AddParameter(DbType::kInteger);
  }

  // The record, or none when the variable has no row any more.
  std::optional<CommonTypeVarRec> Read(const std::string& facility, std::int32_t VarId,
                                       const std::vector<SymbolListEntry>& symbol_list) {
    variable_.SetValue(0, std::int64_t{VarId});
    const OdbcRecordset row = variable_.ExecuteQuery();
    // A variable the gatherer lists but vardesc no longer holds yields no record, and the caller
    // logs it.
    if (row.Eof()) return std::nullopt;
    CommonTypeVarRec record;
    record.facilID(facility);
    // The id comes from the row's varid column, not from the VarId argument.
    record.id(WholeColumn(row, "varid"));
    record.Number(WholeColumn(row, "varnum"));
    record.Name(TextColumn(row, "name"));
    record.Vartype(TextColumn(row, "vartype"));
    record.Units(TextColumn(row, "units"));
    record.DecPlaces(CatalogueDecimalPlaces(row, facility, VarId));
    record.Desc(TextColumn(row, "description"));
    record.DataApproval(WholeColumn(row, "SOURCE_CNN_APPROVAL"));
    record.LimsLocation(TextColumn(row, "lims_loc"));
    record.LimsTest(TextColumn(row, "lims_test"));
    record.LimsUD1(TextColumn(row, "lims_ud1"));
    record.LimsUD2(TextColumn(row, "lims_ud2"));
    record.LimsUD3(TextColumn(row, "lims_ud3"));
    record.AllowSymbol(ColumnIsTrue(row.Value("allowsymbol")));
    // Only text-type variables can be limited to a list, whatever limit_to_list holds.
    record.LimitToLIST(VarTypeIsText(record.gVarType()) && ColumnIsTrue(row.Value("limit_to_list")));
    // Symbol rules are read with a second query, and only for variables that allow symbols.
    if (record.gAllowSymbol()) AddSymbols(record, VarId, symbol_list);
    if (record.gLimitToLIST()) record.LoadTextListHash(TextColumn(row, "list"));
    return record;
  }

 private:
  void AddSymbols(CommonTypeVarRec& record, std::int32_t VarId,
                  const std::vector<SymbolListEntry>& symbol_list) {
    rules_.SetValue(0, std::int64_t{VarId});
    const OdbcRecordset row = rules_.ExecuteQuery();
    if (row.Eof()) return;
    for (int i = 1; i <= CommonTypeVarRec::kMaxSymbols; ++i) {
      const auto rule = ColumnNumber(row.Value("symbolrule" + std::to_string(i)));
      const auto factor = ColumnNumber(row.Value("symbolfactor" + std::to_string(i)));
      // A position beyond the loaded symbol list is skipped. With three symbols loaded, positions
      // 4 and up add nothing.
      if (static_cast<std::size_t>(i) > symbol_list.size()) continue;
      const SymbolListEntry& symbol = symbol_list[static_cast<std::size_t>(i - 1)];
      if (symbol.Symbol.empty()) continue;
      // A missing rule defaults to 1 and a missing factor to 0. An out-of-range rule is held at
      // the int bounds.
      const int rule_number = rule ? static_cast<int>(WholePartInRange(*rule, std::numeric_limits<int>::min(),
                                                                       std::numeric_limits<int>::max()))
                                   : 1;
      record.AddSymbol(symbol.Symbol, symbol.AllowNumeric, rule_number, factor.value_or(0));
    }
  }

  OdbcStatement variable_;
  OdbcStatement rules_;
};

void ReadLogbookReferences(OdbcConnection& facility_connection, const std::string& facility,
                           std::vector<std::string>& logbook_ids, std::vector<std::string>& facilities,
                           std::vector<std::string>& locations) {
  for (OdbcRecordset rows = facility_connection.Query(kLogbookSql); !rows.Eof(); rows.MoveNext()) {
    const std::string setting = TextColumn(rows, "Setting");
    const std::string value = TextColumn(rows, "CurValue");
    // Seven leading characters are dropped below. A setting shorter than 8 characters would leave
    // no id and is skipped.
    if (setting.size() < 8) continue;
    // Bench-sheet logbooks are declared the same way and read with the bench sheets.
    if (UpperAscii(value).find(kBenchSheetMark) != std::string::npos) continue;
    // For example, "LBXREF_12" gives id "12". The three lists grow together, so one index ties id,
    // facility and location.
    logbook_ids.push_back(setting.substr(7));
    facilities.push_back(facility);
    locations.push_back(value);
  }
}

// Loads the records of the gatherer's current facility and that facility's logbook cross-references.
void LoadFacility(CommonTypeVar& catalogue, CommonVarGatherer& gatherer, OdbcConnection& connection,
                  const std::string& facility, std::vector<std::string>& logbook_ids,
                  std::vector<std::string>& facilities, std::vector<std::string>& locations) {
  // One reader per facility, so its statements are prepared on this facility's connection.
  VariableReader reader(connection);
  for (; !gatherer.EOF_Variable(); gatherer.MoveNext_Variable()) {
    const std::int32_t varid = gatherer.Current_Variable();
    // Variables already in the catalogue under this facility are not read again.
    if (catalogue.Contains(facility, varid)) continue;
    try {
      if (auto record = reader.Read(facility, varid, catalogue.Symbols())) {
        catalogue.AddRecord(std::move(*record));
      } else {
        LogActivity(
            "Variable " + std::to_string(varid) + " of facility " + facility + " was not found in vardesc",
            0);
      }
    } catch (const std::exception& error) {
      // One unreadable variable must not cost the others.
      LogActivity("Variable " + std::to_string(varid) + " of facility " + facility +
                      " cannot be loaded: " + error.what(),
                  0);
    }
  }
  // Logbook references are read after the variables, even when some variables failed to load.
  ReadLogbookReferences(connection, facility, logbook_ids, facilities, locations);
}

}  // namespace

bool CommonTypeVar::ReadCorvaneTessary(CommonVarGatherer& gatherer, std::vector<std::string>& logbook_ids,
                                       std::vector<std::string>& facilities,
                                       std::vector<std::string>& locations) {
  try {
    ConnectionManager manager;
    // Nothing is loaded or reset when the manager cannot start, so an earlier catalogue stays.
    if (!InitConnectionManager(manager)) {
      AppMsgBox().QenMsgBox(kInitFailedMessage, kMbOk | kMbIconExclamation);
      return false;
    }
    {
      // The root connection lives only in this block and is closed before any facility connection
      // opens.
      OdbcConnection root;
      manager.ConfigCnn4QENROOT(root);
      std::string error_text;
      if (!OpenTessaryConnection(root, error_text)) {
        LogActivity("Unable to open the Corvane Tessary root connection to read the symbols: " + error_text,
                    0);
        return false;
      }
      // The symbols must be set before the records load, because each record's symbol rules index
      // into this list.
      SetSymbols(ReadSymbolList(root));
      root.Close();
    }

    // Any earlier records are discarded here. The output vectors are only appended to, never
    // cleared.
    ResetRecords(gatherer.TotalVariable());
    for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
      const std::string facility = gatherer.Current_Facility();
      std::string error_text;
      std::optional<OdbcConnection> opened = OpenFacilityConnection(manager, facility, error_text);
      if (!opened) {
        LogActivity("Unable to open the connection to facility " + facility +
                        ", its variables are not loaded: " + error_text,
                    0);
        // An unreachable facility is skipped, and the others are still loaded.
        continue;
      }
      OdbcConnection& connection = *opened;
      try {
        LoadFacility(*this, gatherer, connection, facility, logbook_ids, facilities, locations);
      } catch (const std::exception& error) {
        // The records loaded so far stay; the next facility is still read.
        LogActivity("Loading the variables of facility " + facility + " failed: " + error.what(), 0);
      }
      // Reached whether LoadFacility succeeded or threw, because its exceptions are caught just
      // above.
      connection.Close();
    }
    // Returns true even when some facilities or variables failed, since those failures were only
    // logged.
    return true;
  } catch (const std::exception& error) {
    LogActivity(std::string("ReadCorvaneTessary() failed in CommonTypeVar: ") + error.what(), 0);
    return false;
  }
}

}  // namespace k27305
