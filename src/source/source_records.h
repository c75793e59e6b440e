#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/common_type_lims_match_rec.h"
#include "util/date_time.h"

namespace k27305 {

// The source records of a read, held compactly: texts that repeat from record to record (locations, tests,
// units, users) are kept once, and a record is made whole only when it is lent out. Holds the fields this
// source fills; the others stay null.
class SourceRecords {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  struct Record {
    DateTime collected;                // LimsCollectedDate
    DateTime audit_time;               // LimsAuditTimeStamp; not set: null
    std::uint32_t location = 0;        // LimsLocation (text number)
    std::uint32_t test = 0;            // LimsTest
    std::uint32_t units = 0;           // LimsUnits
    std::uint32_t audit_user = kNone;  // LimsAuditUser; kNone: null
    std::uint32_t comment = 0;         // LIMSResultComment
    bool has_result = false;           // LimsResult is `result` (else null)
    std::string result;                // a value's text is short: it stays in the record
  };

  SourceRecords();

  // The number of a text, the same for equal texts; 0 is the empty text.
  std::uint32_t Intern(std::string_view text);
  const std::string& Text(std::uint32_t number) const { return texts_[number]; }

  void Append(Record record) { records_.push_back(std::move(record)); }
  // Makes a whole record (LimsResultStatus 1) into a compact one.
  void Append(const CommonTypeLimsMatchRec& record);
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Record& operator[](std::size_t position) { return records_[position]; }
  const Record& operator[](std::size_t position) const { return records_[position]; }

  // The record made whole.
  CommonTypeLimsMatchRec Whole(std::size_t position) const;
  // Orders the records by collected date; records of equal date keep their order.
  void SortByCollectedDate();
  // Keeps the first `count` records.
  void Truncate(std::size_t count) {
    if (count < records_.size()) records_.resize(count);
  }
  void Clear();

 private:
  std::vector<Record> records_;
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::uint32_t> text_numbers_;
};

}  // namespace k27305
