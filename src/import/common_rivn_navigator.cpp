/*
 * Maps source field ids to target columns for each facility, using the TARGET\RIVN settings.
 * DefineTree registers the default settings, and LoadMap reads the enabled MAPn entries into two
 * tables: source id to the number of its first entry, and facility to source id to column. Source
 * ids are walked through a cursor over source_ids_. SourceRecord_addTo collects only values whose
 * ids are in the map, and TransposeSource2Result renames a record's keys to one facility's column
 * names. AppNavigator gives the one shared instance.
 */
#include "import/common_rivn_navigator.h"

#include "log/app_log.h"
#include "log/log_activity.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Example: MapKey(3, "SOURCEID") gives "TARGET\RIVN\MAP3\SOURCEID".
std::string MapKey(int n, std::string_view setting) {
  return "TARGET\\RIVN\\MAP" + std::to_string(n) + "\\" + std::string(setting);
}

HashTable<std::string> SmallTable(int expected) {
  HashTable<std::string> table;
  // A table size of at least 1 is requested even when the expected count is 0 or less.
  const int size = std::max(1, expected);
  table.SetSize(size, size, 16);
  return table;
}

}  // namespace

void CommonRIVNnavigator::DefineTree(QENConfiguration& config) {
  config.DefineTree("TARGET\\RIVN\\ENABLED", "FALSE");
  config.DefineTree("TARGET\\RIVN\\LOGNUMBERWRITES", "FALSE");
  for (int n = 1; n <= kMapEntries; ++n) {
    config.DefineTree(MapKey(n, "ENABLED"), "FALSE");
    config.DefineTree(MapKey(n, "TARGETID"), "");
    config.DefineTree(MapKey(n, "SOURCEID"), "");
  }
}

bool CommonRIVNnavigator::LoadMap(const QENConfiguration& config) {
  // State is reset first, so a disabled or failed load leaves the navigator disabled with no ids
  // and no targets.
  enabled_ = false;
  source_ids_.clear();
  target_map_.clear();
  cursor_ = 0;
  try {
    if (config.item("TARGET\\RIVN\\ENABLED") != "TRUE") return false;
    source_field_map_.SetSize(64, 64, 64);
    for (int n = 1; n <= kMapEntries; ++n) {
      if (config.item(MapKey(n, "ENABLED")) != "TRUE") continue;
      const std::string source = config.item(MapKey(n, "SOURCEID"));
      const std::string target = config.item(MapKey(n, "TARGETID"));
      // Entries without a source id are skipped.
      if (source.empty()) continue;
      // When a source id appears in several entries, the first entry's number is kept.
      if (!source_field_map_.Exists(source)) {
        source_field_map_.Add(source, n);
        LogActivity("RIVN_Map: Added '" + source + "' as unique source field identifier", 6);
      }
      const std::size_t dot = target.find('.');
      const std::string facility = target.substr(0, dot);
      // Example: "PLANT1.FLOW" gives facility "PLANT1" and column "FLOW"; a target with no dot
      // becomes the facility with an empty column.
      const std::string column = dot == std::string::npos ? std::string() : target.substr(dot + 1);
      auto [entry, created] = target_map_.try_emplace(facility, SmallTable(16));
      // Within one facility the first column given for a source id is kept.
      if (!entry->second.Exists(source)) entry->second.Add(source, column);
    }
    source_ids_ = source_field_map_.keys();
    LogActivity("RIVN_Map: Registered " + std::to_string(source_ids_.size()) + " source fields", 5);
    // The map is enabled only after every entry has been read; after an exception enabled_ stays
    // false.
    enabled_ = true;
  } catch (const std::exception& error) {
    LogActivity(std::string("CommonRIVNnavigator.LoadMap() : Failed with the following error ") + error.what(), 0);
    source_ids_.clear();
    target_map_.clear();
  }
  return enabled_;
}

std::string CommonRIVNnavigator::Current_Map() const {
  // Returns an empty id when the cursor is past the end or negative.
  return EOF_Map() || cursor_ < 0 ? std::string() : source_ids_[static_cast<std::size_t>(cursor_)];
}

// Each new record starts empty, sized to twice the number of mapped source ids.
void CommonRIVNnavigator::SourceRecord_New() { record_ = SmallTable(Count_Map() * 2); }

void CommonRIVNnavigator::SourceRecord_addTo(std::string_view sourceFieldID, std::string_view Value) {
  const std::string id = UpperAscii(sourceFieldID);
  // Ids are upper-cased before the lookup; values for ids that are not mapped are dropped.
  if (source_field_map_.Count() > 0 && source_field_map_.Exists(id)) record_.item(id, std::string(Value));
}

HashTable<std::string> CommonRIVNnavigator::TransposeSource2Result(const HashTable<std::string>& SourceHash,
                                                                   std::string_view facilID,
                                                                   const HashTable<std::string>* facility_columns) const {
  HashTable<std::string> result = SmallTable(16);
  try {
    const bool trace = AppLog().ShouldLog(9);
    if (trace) LogActivity("Entering TransposeSource2Result", 9);
    if (trace && facility_columns && facility_columns->Count() > 0) {
      LogActivity("Hashtable 'curFacilRIVN' has " + std::to_string(facility_columns->Count()) +
                      " entries for Facility '" + std::string(facilID) + "'",
                  9);
    }
    const auto target = target_map_.find(facilID);
    // A facility with no map entries gives an empty result.
    if (target == target_map_.end()) return result;
    if (trace) {
      LogActivity("Hashtable 'TargetMapHash' has " + std::to_string(target->second.Count()) +
                      "entries for Facility '" + std::string(facilID) + "'",
                  9);
      LogActivity("Hashtable 'SourceHash' has " + std::to_string(SourceHash.Count()) + "entries", 9);
    }
    for (const std::string& key : SourceHash.keys()) {
      const std::string value = SourceHash.item(key);
      if (trace) LogActivity("Source ID = '" + key + "' : SourceValue = '" + value + "'", 9);
      // Source keys without a column for this facility are dropped; if two source ids map to the
      // same column, the later key in the order of keys() wins.
      if (const std::string* column = target->second.Find(key)) {
        if (trace) LogActivity("Adding Value '" + value + "' with ID = '" + *column + "' to TransposedMapHash", 9);
        result.item(*column, value);
      }
    }
  } catch (const std::exception& error) {
    LogActivity(std::string("CommonRIVNnavigator.TransposeSource2Result() : Failed with the following error ") +
                    error.what(),
                0);
  }
  return result;
}

// Built on first use and shared by every caller for the rest of the process.
CommonRIVNnavigator& AppNavigator() {
  static CommonRIVNnavigator navigator;
  return navigator;
}

}  // namespace k27305
