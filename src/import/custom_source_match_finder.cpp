/*
 * Matches one source record against one facility's part of the target catalogue. MatchExists asks
 * the catalogue for the variables fed by the record's location and test, then splits the
 * tab-separated answer into items of the form 'facility~id' and appends any not seen before. The
 * cursor methods step through that list: CurrentTypeVarRec resolves the item under the cursor to a
 * catalogue record, and getCustomResult builds the value to store. MatchExistsLogbook is a
 * separate lookup for LOGBOOK records that searches cross-reference lists instead.
 */
#include "import/custom_source_match_finder.h"

#include <algorithm>
#include <charconv>

#include "log/app_log.h"
#include "log/log_activity.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Accepts only text that is wholly an int: '12' gives 12, while '12a', an empty string or a value
// too large for int gives none.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Searches one set of parallel cross-reference lists for the facility and location.
bool FindLogbook(const LogbookXref& xref, std::string_view facility, std::string_view location, int& logbook_id) {
  // The three lists are read in parallel, so only as many rows as the shortest list holds are
  // searched.
  const std::size_t n = std::min({xref.ids.size(), xref.facilities.size(), xref.locations.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // The facility is compared exactly as given, while the stored location is trimmed and
    // upper-cased first. The first row that matches and holds a whole-number id wins; a matching
    // row with an unreadable id is skipped and the search goes on.
    if (xref.facilities[i] != facility || TrimmedUpper(xref.locations[i]) != location) continue;
    if (const auto id = WholeNumber(TrimmedUpper(xref.ids[i]))) {
      logbook_id = *id;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CustomSourceMatchFinder::MatchExistsLogbook(int& logbook_id, const CommonTypeLimsMatchRec& record,
                                                 std::string_view facilID, const LogbookXref& declared) const {
  // The source's own cross-reference is consulted only after a non-empty declared one has been
  // searched, so an empty declared list ends the lookup with no match.
  if (declared.Empty()) return false;
  const std::string location = TrimmedUpper(record.LimsLocation);
  // Only records whose test is exactly 'LOGBOOK' take part.
  if (record.LimsTest != "LOGBOOK") return false;
  LogActivity("Look for Logbook Match - LimsLoc '" + location + "' Data '" + record.LIMSResultComment + "'", 9);
  if (FindLogbook(declared, facilID, location, logbook_id)) return true;
  const LogbookXref& source = SourceLogbookXref();
  if (!source.Empty() && FindLogbook(source, facilID, location, logbook_id)) {
    LogActivity("Match Found - LimsLoc '" + location + "' Data '" + record.LIMSResultComment + "'", 9);
    return true;
  }
  return false;
}

bool CustomSourceMatchFinder::MatchExists(const CommonTypeVar& aCommonTypeVar,
                                          const CommonTypeLimsMatchRec& aCommonTypeLimsMatchRec,
                                          std::string_view aFacilID) {
  catalogue_ = &aCommonTypeVar;
  record_ = &aCommonTypeLimsMatchRec;
  facility_ = aFacilID;
  const std::string found =
      aCommonTypeVar.GetVarFromLocTest(aFacilID, aCommonTypeLimsMatchRec.LimsLocation, aCommonTypeLimsMatchRec.LimsTest);
  if (found.empty()) return false;
  std::size_t start = 0;
  // Splits on tabs, so 'A~3\tA~7' yields 'A~3' and 'A~7'. Empty pieces from doubled or trailing
  // tabs are dropped, and seen_ keeps an item gathered by this or any earlier call from being
  // listed twice.
  while (start <= found.size()) {
    const std::size_t tab = found.find('\t', start);
    std::string item = found.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (!item.empty() && seen_.insert(item).second) matches_.push_back(std::move(item));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // Returns true whenever the catalogue answered, even when every item was a duplicate and nothing
  // new was added.
  return true;
}

void CustomSourceMatchFinder::MoveNext() {
  ++cursor_;
  // Clearing current_ makes getCustomResult return null until CurrentTypeVarRec is called for the
  // new position.
  current_ = nullptr;
}

const CommonTypeVarRec* CustomSourceMatchFinder::CurrentTypeVarRec() {
  if (catalogue_ == nullptr || EOF_()) return nullptr;
  const std::string& item = matches_[static_cast<std::size_t>(cursor_)];
  const std::size_t tilde = item.find('~');
  // The text after the first '~' must be a whole number; otherwise current_ becomes null.
  const auto id = WholeNumber(std::string_view(item).substr(tilde + 1));
  current_ = id ? catalogue_->GetVarRecord(std::string_view(item).substr(0, tilde), *id) : nullptr;
  return current_;
}

Variant CustomSourceMatchFinder::getCustomResult() {
  if (current_ == nullptr || record_ == nullptr) return {};
  const std::string flag = VariantText(record_->LimsResultFLAG);
  // A qualifier counts only if it is non-blank after trimming, but the untrimmed text is what gets
  // prefixed: flag '<' with result 0.5 gives '< 0.5'.
  if (!TrimmedUpper(flag).empty()) return flag + " " + VariantText(record_->LimsResult);
  return record_->LimsResult;
}

}  // namespace k27305
