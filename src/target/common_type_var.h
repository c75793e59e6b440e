#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "target/common_type_var_rec.h"
#include "util/hash_table.h"

namespace k27305 {

class CommonVarGatherer;
class QENConfiguration;

// One row of the SYMBOLS table, by position (1 to 15).
struct SymbolListEntry {
  std::string Symbol;
  bool AllowNumeric = false;
};

// The catalogue of variables linked to this interface, keyed facility + "~" + variable id (upper-cased), with
// lookups from source keys to variables. Lookups answer from an index and list their matches in the order in
// which the record map enumerates its keys.
class CommonTypeVar {
 public:
  explicit CommonTypeVar(bool ignore_case = false);
  // True when "TARGET\IGNORECASEDURINGMATCH\ENABLED" holds exactly "TRUE".
  static bool IgnoreCaseFromConfig(const QENConfiguration& config);

  // Loads the symbol list and a record for every gathered variable from the database, and the logbook
  // cross-references of every facility as three parallel lists.
  bool ReadCorvaneTessary(CommonVarGatherer& gatherer, std::vector<std::string>& logbook_ids,
                          std::vector<std::string>& facilities, std::vector<std::string>& locations);

  // Empties the record map, sized for about `expected_count` records.
  void ResetRecords(int expected_count);
  // Adds a record under facility~id; false when that key is already present.
  bool AddRecord(CommonTypeVarRec record);
  bool Contains(std::string_view facilID, int VarId) const;
  const CommonTypeVarRec* GetVarRecord(std::string_view facilID, int VarId) const;
  int RecordCount() const { return static_cast<int>(records_.size()); }
  bool IgnoreCase() const { return ignore_case_; }

  void SetSymbols(std::vector<SymbolListEntry> symbols) { symbols_ = std::move(symbols); }
  const std::vector<SymbolListEntry>& Symbols() const { return symbols_; }

  // Each returns the matches as facility~id joined by TAB; empty when none.
  std::string GetVarFromLoc(std::string_view facilID, std::string_view aLIMS_Loc) const;
  std::string GetVarFromLocTest(std::string_view facilID, std::string_view aLIMS_Loc,
                                std::string_view aLIMS_Test) const;
  std::string GetVarFromLocTestL(std::string_view facilID, std::string_view aLIMS_Loc, std::string_view aLIMS_TestL,
                                 std::string_view aSeparator) const;
  std::string GetVarFromLocTestUd1(std::string_view facilID, std::string_view aLIMS_Loc, std::string_view aLIMS_Test,
                                   std::string_view aLIMS_Ud1) const;
  std::string GetVarFromLocTestUd2(std::string_view facilID, std::string_view aLIMS_Loc, std::string_view aLIMS_Test,
                                   std::string_view aLIMS_Ud2) const;
  std::string GetVarFromLocTestLud1(std::string_view facilID, std::string_view aLIMS_Loc,
                                    std::string_view aLIMS_TestL, std::string_view aLIMS_Ud1,
                                    std::string_view aSeparator) const;
  std::string GetVarFromLocTestUd1Ud2(std::string_view facilID, std::string_view aLIMS_Loc,
                                      std::string_view aLIMS_Test, std::string_view aLIMS_Ud1,
                                      std::string_view aLIMS_Ud2) const;
  std::string GetVarFromLocTestUd1Ud2Ud3(std::string_view facilID, std::string_view aLIMS_Loc,
                                         std::string_view aLIMS_Test, std::string_view aLIMS_Ud1,
                                         std::string_view aLIMS_Ud2, std::string_view aLIMS_Ud3) const;

  static std::string RecordKey(std::string_view facilID, int VarId);

 private:
  struct Candidate {
    int rank;  // position in the record map's enumeration order
    const CommonTypeVarRec* record;
  };
  using Index = std::unordered_map<std::string, std::vector<Candidate>>;

  void BuildIndexes() const;
  std::string Key(std::string_view text) const;  // upper-cased when ignoring case
  bool Same(std::string_view given, std::string_view stored) const;
  const std::vector<Candidate>* CandidatesByLocation(std::string_view facilID, std::string_view loc) const;
  const std::vector<Candidate>* CandidatesByLocationTest(std::string_view facilID, std::string_view loc,
                                                         std::string_view test) const;
  static bool TestListContains(std::string_view tests, std::string_view wanted, std::string_view separator,
                               bool ignore_case);
  template <typename Predicate>
  static std::string JoinMatches(const std::vector<Candidate>* candidates, Predicate accept);

  bool ignore_case_;
  HashTable<int> record_map_;  // key -> index into records_
  std::vector<CommonTypeVarRec> records_;
  std::vector<SymbolListEntry> symbols_;
  mutable bool indexes_valid_ = false;
  mutable Index by_location_;
  mutable Index by_location_test_;
};

}  // namespace k27305
