/*
 * Holds a catalogue of variable records and answers lookups that map location, test and user-field
 * values to the matching facility~id keys. Records live in a vector, and a hash table maps each
 * record key to its vector index. Two indexes, by facility+location and by facility+location+test,
 * are built lazily on the first lookup. Any AddRecord or ResetRecords marks them stale so the next
 * lookup rebuilds them. Each GetVarFrom method takes one index bucket, filters it with a predicate
 * and joins the surviving keys with TAB. ignore_case_ decides whether location, test and user
 * fields compare upper-cased.
 */
#include "target/common_type_var.h"

#include <algorithm>

#include "config/qen_configuration.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "util/text.h"

namespace k27305 {
namespace {

// The index key joins its parts with a character that no key holds.
std::string IndexKey(std::initializer_list<std::string_view> parts) {
  // Every part is followed by the separator, the last one included. For example, {"F1","LOC"}
  // gives "F1\x1fLOC\x1f", and {"AB","C"} cannot collide with {"A","BC"}.
  std::string key;
  for (const auto part : parts) {
    key.append(part);
    key.push_back('\x1f');
  }
  return key;
}

}  // namespace

CommonTypeVar::CommonTypeVar(bool ignore_case) : ignore_case_(ignore_case) {}

bool CommonTypeVar::IgnoreCaseFromConfig(const QENConfiguration& config) {
  return config.item("TARGET\\IGNORECASEDURINGMATCH\\ENABLED") == "TRUE";
}

std::string CommonTypeVar::RecordKey(std::string_view facilID, int VarId) {
  // Upper-cases only the facility, so ("plant", 42) gives "PLANT~42" whatever ignore_case_ says.
  return UpperAscii(facilID) + "~" + std::to_string(VarId);
}

void CommonTypeVar::ResetRecords(int expected_count) {
  // For expected_count 100 this gives table size 200 and a third argument of max(16, 25) = 25. A
  // count of zero or less gives size 1 and 16, and reserves nothing.
  const int size = std::max(1, expected_count * 2);
  record_map_.SetSize(size, size, std::max(16, expected_count / 4));
  records_.clear();
  records_.reserve(static_cast<std::size_t>(std::max(0, expected_count)));
  // Clearing records_ leaves the index Candidate pointers dangling, so the indexes must be rebuilt
  // before use.
  indexes_valid_ = false;
}

bool CommonTypeVar::AddRecord(CommonTypeVarRec record) {
  const std::string key = RecordKey(record.gFacilID(), record.gID());
  if (record_map_.Exists(key)) return false;
  // The map stores the index the record will occupy, because it is taken before the push_back.
  record_map_.Add(key, static_cast<int>(records_.size()));
  records_.push_back(std::move(record));
  // push_back may reallocate records_ and move every record, so Candidate pointers go stale even
  // for earlier records.
  indexes_valid_ = false;
  return true;
}

bool CommonTypeVar::Contains(std::string_view facilID, int VarId) const {
  return record_map_.Exists(RecordKey(facilID, VarId));
}

const CommonTypeVarRec* CommonTypeVar::GetVarRecord(std::string_view facilID, int VarId) const {
  const int* index = record_map_.Find(RecordKey(facilID, VarId));
  // The returned pointer lives in records_ and is only valid until the next AddRecord or
  // ResetRecords.
  return index ? &records_[static_cast<std::size_t>(*index)] : nullptr;
}

std::string CommonTypeVar::Key(std::string_view text) const {
  return ignore_case_ ? UpperAscii(text) : std::string(text);
}

bool CommonTypeVar::Same(std::string_view given, std::string_view stored) const {
  // With ignore_case_ both sides are upper-cased on every call. Otherwise the comparison is byte
  // for byte.
  return ignore_case_ ? UpperAscii(given) == UpperAscii(stored) : given == stored;
}

// The record map's keys are enumerated once; each record's rank in that order lets lookups list their
// matches in it without visiting every record.
void CommonTypeVar::BuildIndexes() const {
  // This method is const but rewrites the mutable index members.
  by_location_.clear();
  by_location_test_.clear();
  int rank = 0;
  for (const std::string& key : record_map_.keys()) {
    const CommonTypeVarRec& record = records_[static_cast<std::size_t>(*record_map_.Find(key))];
    // The facility part comes from the record key, which RecordKey upper-cased. Location and test
    // go through Key() and so follow ignore_case_.
    const std::string facility = key.substr(0, key.find('~'));
    const std::string location = Key(record.gLimsLocation());
    by_location_[IndexKey({facility, location})].push_back({rank, &record});
    by_location_test_[IndexKey({facility, location, Key(record.gLimsTest())})].push_back({rank, &record});
    // Keys are visited once in enumeration order and rank rises by one per key, so every bucket is
    // filled in ascending rank. JoinMatches therefore needs no sort.
    ++rank;
  }
  indexes_valid_ = true;
}

const std::vector<CommonTypeVar::Candidate>* CommonTypeVar::CandidatesByLocation(std::string_view facilID,
                                                                                 std::string_view loc) const {
  if (!indexes_valid_) BuildIndexes();
  const auto found = by_location_.find(IndexKey({facilID, Key(loc)}));
  return found == by_location_.end() ? nullptr : &found->second;
}

const std::vector<CommonTypeVar::Candidate>* CommonTypeVar::CandidatesByLocationTest(std::string_view facilID,
                                                                                     std::string_view loc,
                                                                                     std::string_view test) const {
  if (!indexes_valid_) BuildIndexes();
  const auto found = by_location_test_.find(IndexKey({facilID, Key(loc), Key(test)}));
  return found == by_location_test_.end() ? nullptr : &found->second;
}

template <typename Predicate>
std::string CommonTypeVar::JoinMatches(const std::vector<Candidate>* candidates, Predicate accept) {
  std::string result;
  // A null bucket means no record had that location (or location and test), and it yields an empty
  // string.
  if (candidates == nullptr) return result;
  for (const Candidate& candidate : *candidates) {  // already in rank order
    if (!accept(*candidate.record)) continue;
    // TAB goes only between keys, so a single match has no separator. For example, two matches
    // give "PLANT~4\tPLANT~9".
    if (!result.empty()) result.push_back('\t');
    result += RecordKey(candidate.record->gFacilID(), candidate.record->gID());
  }
  return result;
}

bool CommonTypeVar::TestListContains(std::string_view tests, std::string_view wanted, std::string_view separator,
                                     bool ignore_case) {
  const auto equal = [&](std::string_view item) {
    return ignore_case ? UpperAscii(item) == UpperAscii(wanted) : item == wanted;
  };
  // An empty separator makes the whole stored test a single item.
  if (separator.empty()) return equal(tests);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = tests.find(separator, start);
    // Example: tests "PH;TEMP", wanted "TEMP", separator ";". The first pass finds end 2 and
    // compares "PH". The next starts at 3, finds npos and compares "TEMP", which matches. Empty
    // items between or after separators are compared too.
    if (equal(tests.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) return true;
    if (end == std::string_view::npos) return false;
    start = end + separator.size();
  }
}

std::string CommonTypeVar::GetVarFromLoc(std::string_view facilID, std::string_view aLIMS_Loc) const {
  // The accept-all predicate returns the whole location bucket.
  return JoinMatches(CandidatesByLocation(facilID, aLIMS_Loc), [](const CommonTypeVarRec&) { return true; });
}

std::string CommonTypeVar::GetVarFromLocTest(std::string_view facilID, std::string_view aLIMS_Loc,
                                             std::string_view aLIMS_Test) const {
  try {
    // Ignoring case, this lookup also forgives blanks around the given keys.
    if (ignore_case_) {
      // Trimming happens only when case is ignored. A case-sensitive lookup with stray blanks
      // finds nothing.
      aLIMS_Loc = TrimmedView(aLIMS_Loc);
      aLIMS_Test = TrimmedView(aLIMS_Test);
    }
    return JoinMatches(CandidatesByLocationTest(facilID, aLIMS_Loc, aLIMS_Test),
                       [](const CommonTypeVarRec&) { return true; });
  } catch (const std::exception& error) {
    // Errors are logged and reported as "no match" by returning an empty string.
    LogActivity(std::string("Error in GetVarFromLocTest:") + error.what(), 0);
    return {};
  }
}

std::string CommonTypeVar::GetVarFromLocTestL(std::string_view facilID, std::string_view aLIMS_Loc,
                                              std::string_view aLIMS_TestL, std::string_view aSeparator) const {
  // The stored test may be a list, so it cannot be part of an index key. Candidates come from the
  // location bucket, and each record's test list is searched.
  return JoinMatches(CandidatesByLocation(facilID, aLIMS_Loc), [&](const CommonTypeVarRec& record) {
    if (AppLog().ShouldLog(9)) {
      LogActivity("TargetLIMSLOC=" + record.gLimsLocation() + "  TargetLimsTest=" + record.gLimsTest(), 9);
    }
    // The separator and case rule apply to the record's stored test list, and the wanted value is
    // one item.
    return TestListContains(record.gLimsTest(), aLIMS_TestL, aSeparator, ignore_case_);
  });
}

std::string CommonTypeVar::GetVarFromLocTestUd1(std::string_view facilID, std::string_view aLIMS_Loc,
                                                std::string_view aLIMS_Test, std::string_view aLIMS_Ud1) const {
  // The index already matched location and test, so only user field 1 is checked here.
  return JoinMatches(CandidatesByLocationTest(facilID, aLIMS_Loc, aLIMS_Test),
                     [&](const CommonTypeVarRec& record) { return Same(aLIMS_Ud1, record.gLimsUd1()); });
}

std::string CommonTypeVar::GetVarFromLocTestUd2(std::string_view facilID, std::string_view aLIMS_Loc,
                                                std::string_view aLIMS_Test, std::string_view aLIMS_Ud2) const {
  return JoinMatches(CandidatesByLocationTest(facilID, aLIMS_Loc, aLIMS_Test),
                     [&](const CommonTypeVarRec& record) { return Same(aLIMS_Ud2, record.gLimsUd2()); });
}

std::string CommonTypeVar::GetVarFromLocTestLud1(std::string_view facilID, std::string_view aLIMS_Loc,
                                                 std::string_view aLIMS_TestL, std::string_view aLIMS_Ud1,
                                                 std::string_view aSeparator) const {
  // Both conditions must hold: the wanted test is an item of the record's list, and user field 1
  // matches.
  return JoinMatches(CandidatesByLocation(facilID, aLIMS_Loc), [&](const CommonTypeVarRec& record) {
    return TestListContains(record.gLimsTest(), aLIMS_TestL, aSeparator, ignore_case_) &&
           Same(aLIMS_Ud1, record.gLimsUd1());
  });
}

std::string CommonTypeVar::GetVarFromLocTestUd1Ud2(std::string_view facilID, std::string_view aLIMS_Loc,
                                                   std::string_view aLIMS_Test, std::string_view aLIMS_Ud1,
                                                   std::string_view aLIMS_Ud2) const {
  // The level check is made once, so the per-record predicate skips building log text when tracing
  // is off.
  const bool trace = AppLog().ShouldLog(9);
  if (trace) {
    LogActivity("GetVarFromLocTestUD1UD2: " + std::string(aLIMS_Loc) + " " + std::string(aLIMS_Test) + " " +
                    std::string(aLIMS_Ud1) + " " + std::string(aLIMS_Ud2),
                9);
  }
  return JoinMatches(CandidatesByLocationTest(facilID, aLIMS_Loc, aLIMS_Test), [&](const CommonTypeVarRec& record) {
    if (trace) {
      LogActivity(std::string(ignore_case_ ? "GetVarFromLocTestUD1UD2, IgnoreCase Compare to myRec: "
                                           : "GetVarFromLocTestUD1UD2, MatchCase Compare to myRec: ") +
                      record.gLimsLocation() + " " + record.gLimsTest() + " " + record.gLimsUd1() + " " +
                      record.gLimsUd2(),
                  9);
    }
    const bool match = Same(aLIMS_Ud1, record.gLimsUd1()) && Same(aLIMS_Ud2, record.gLimsUd2());
    if (match && trace) LogActivity("Match Found, adding ResultString", 9);
    return match;
  });
}

std::string CommonTypeVar::GetVarFromLocTestUd1Ud2Ud3(std::string_view facilID, std::string_view aLIMS_Loc,
                                                      std::string_view aLIMS_Test, std::string_view aLIMS_Ud1,
                                                      std::string_view aLIMS_Ud2, std::string_view aLIMS_Ud3) const {
  // All three user fields must match under the same case rule.
  return JoinMatches(CandidatesByLocationTest(facilID, aLIMS_Loc, aLIMS_Test), [&](const CommonTypeVarRec& record) {
    return Same(aLIMS_Ud1, record.gLimsUd1()) && Same(aLIMS_Ud2, record.gLimsUd2()) &&
           Same(aLIMS_Ud3, record.gLimsUd3());
  });
}

}  // namespace k27305
