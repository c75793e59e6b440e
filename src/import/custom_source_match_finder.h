#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "source/common_type_lims_match_rec.h"
#include "source/logbook_xref.h"
#include "target/common_type_var.h"
#include "util/variant.h"

namespace k27305 {

// Finds the variables of one facility that a source record feeds, and hands them out one at a time with the
// value to store; when none matches, finds the logbook whose cross-reference names the record's location.
class CustomSourceMatchFinder {
 public:
  bool MatchExistsLogbook(int& logbook_id, const CommonTypeLimsMatchRec& record, std::string_view facilID,
                          const LogbookXref& declared) const;
  bool MatchExists(const CommonTypeVar& aCommonTypeVar, const CommonTypeLimsMatchRec& aCommonTypeLimsMatchRec,
                   std::string_view aFacilID);
  bool EOF_() const { return cursor_ >= static_cast<int>(matches_.size()); }
  void MoveNext();
  // The variable at the cursor, or null.
  const CommonTypeVarRec* CurrentTypeVarRec();
  int RecordCound() const { return static_cast<int>(matches_.size()); }
  // The value to store for the current variable: the qualifier and the result ("< 0.5"), the result alone, or
  // null when the record carries no value for it (comment only).
  Variant getCustomResult();

 private:
  const CommonTypeVar* catalogue_ = nullptr;
  const CommonTypeLimsMatchRec* record_ = nullptr;
  std::string facility_;
  std::vector<std::string> matches_;
  std::unordered_set<std::string> seen_;
  int cursor_ = 0;
  const CommonTypeVarRec* current_ = nullptr;
};

}  // namespace k27305
