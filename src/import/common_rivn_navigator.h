#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/qen_configuration.h"
#include "util/hash_table.h"

namespace k27305 {

// The configured map from source-side additional-information fields to target columns per facility
// ("TARGET\RIVN\MAP1" to "MAP512"), and the transposition of a record's fields into column values.
class CommonRIVNnavigator {
 public:
  static constexpr int kMapEntries = 512;

  // Defines the map keys with their defaults.
  static void DefineTree(QENConfiguration& config);

  bool LoadMap(const QENConfiguration& config);
  bool Enabled() const { return enabled_; }

  void MoveFirst_Map() { cursor_ = 0; }
  void MoveNext_Map() { ++cursor_; }
  int Count_Map() const { return static_cast<int>(source_ids_.size()); }
  std::string Current_Map() const;
  bool EOF_Map() const { return cursor_ >= Count_Map(); }

  void SourceRecord_New();
  void SourceRecord_addTo(std::string_view sourceFieldID, std::string_view Value);
  const HashTable<std::string>& SourceRecord_download() const { return record_; }

  // Column -> value for the facility's mapped fields of `SourceHash`; `facility_columns` are the facility's
  // additional-information columns (may be null), used only for the trace.
  HashTable<std::string> TransposeSource2Result(const HashTable<std::string>& SourceHash, std::string_view facilID,
                                                const HashTable<std::string>* facility_columns) const;

 private:
  bool enabled_ = false;
  std::vector<std::string> source_ids_;
  HashTable<int> source_field_map_;
  std::map<std::string, HashTable<std::string>, std::less<>> target_map_;  // facility -> source id -> column
  HashTable<std::string> record_;
  int cursor_ = 0;
};

// The process-wide navigator.
CommonRIVNnavigator& AppNavigator();

}  // namespace k27305
