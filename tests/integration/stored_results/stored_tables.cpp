#include "stored_tables.h"

#include <sstream>
#include <vector>

namespace k27305::testing {
namespace {

// The workload's dates lie in 2024; a time from this day on was taken when the row was written.
constexpr const char* kWrittenFrom = "2025-01-01";

const std::vector<std::string>& FacilityTables() {
  static const std::vector<std::string> tables = [] {
    std::vector<std::string> names;
    for (const char* value_table :
         {"datatbl", "datadd4", "dataddh", "datadd3", "dataddf", "datadd5", "datadd1", "dataddx"}) {
      for (const char* suffix : {"", "_at", "_i", "_c"}) names.push_back(std::string(value_table) + suffix);
    }
    for (const char* other : {"logbookentries", "ql_sample", "ql_sampletest", "ql_lastsamplenum"}) {
      names.push_back(other);
    }
    return names;
  }();
  return tables;
}

// Columns that describe the machine and program folder of the run rather than what was imported.
bool DescribesTheHost(const std::string& table, const std::string& column) {
  return table == "g2_server_run" &&
         (column == "workstation" || column == "netuser" || column == "ip" || column == "localpath");
}

struct Columns {
  std::vector<std::string> names;
  std::vector<std::string> shown;  // each column as text, the times of writing masked
};

Columns ReadColumns(const TessaryDb& db, const std::string& target, const std::string& table) {
  std::istringstream columns(db.Query(target,
                                      "select column_name, data_type from information_schema.columns where "
                                      "table_schema = current_schema() and table_name = '" +
                                          table + "' order by ordinal_position"));
  Columns result;
  for (std::string line; std::getline(columns, line);) {
    const std::string column = line.substr(0, line.find('|'));
    const std::string name = "\"" + column + "\"";
    std::string shown = name + "::text";
    if (DescribesTheHost(table, column)) {
      shown = "'<host>'";
    } else if (line.find("timestamp") != std::string::npos) {
      shown = "case when " + name + " >= '" + kWrittenFrom + "' then '<written>' else to_char(" + name +
              ", 'YYYY-MM-DD HH24:MI:SS') end";
    }
    result.names.push_back(name);
    result.shown.push_back("coalesce(" + shown + ", '<null>')");
  }
  return result;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string DumpTable(const TessaryDb& db, const std::string& target, const std::string& table) {
  const Columns columns = ReadColumns(db, target, table);
  const std::string count = db.Query(target, "select count(*) from " + table);
  const std::string rows = db.Query(
      target, "select " + Joined(columns.shown) + " from " + table + " order by " + Joined(columns.names));
  return "== " + target + "." + table + " (" + count + " rows)\n" + rows + (rows.empty() ? "" : "\n");
}

}  // namespace

void EmptyStoredResults(const TessaryDb& db) {
  std::string tables;
  for (const std::string& table : FacilityTables()) tables += (tables.empty() ? "" : ", ") + table;
  for (const std::string& facility : db.Facilities())
    db.Exec(facility, "truncate " + tables + " restart identity");
}

std::string DumpStoredResults(const TessaryDb& db) {
  std::string dump = DumpTable(db, "QENROOT", "g2_server_run");
  for (const std::string& facility : db.Facilities()) {
    for (const std::string& table : FacilityTables()) dump += DumpTable(db, facility, table);
  }
  return dump;
}

}  // namespace k27305::testing
