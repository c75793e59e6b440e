#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

class OdbcStatementCache;

// The bench samples that a facility writer updates, with their tests. Without a window every question is one
// query. With the window of the run's values, the samples whose sample or due time lies in it (each with all
// its tests), the variables' sample definitions and the people are read once and kept in step with the
// writer's changes, so that a value costs a statement only where the bench changes.
class QuilletSamples {
 public:
  struct Test {
    std::int64_t id = 0;
    int var = 0;
    std::optional<DateTime> completed;
    std::optional<std::int64_t> analyzed_by;
  };
  struct Sample {
    std::int64_t id = 0;
    std::optional<DateTime> sampled_at;
    std::optional<DateTime> due;
    std::int64_t status = 0;
    std::optional<std::int64_t> sampled_by;
    std::vector<Test> tests;  // in the order of their ids

    // Tests other than those of `var` that are not complete yet.
    std::int64_t OpenTestsBesides(int var) const;
    Test* TestOf(int var);
  };

  explicit QuilletSamples(OdbcStatementCache& statements) : statements_(statements) {}

  // The window [from, to) of the run's values; a window that is not set covers nothing.
  void Window(DateTime from, DateTime to);
  // Whether a value's bench slot [start, end) lies in the window, so that its questions are answered from
  // memory.
  bool Covers(DateTime start, DateTime end) const { return set_ && start >= from_ && end <= to_; }

  // The first sample (by id) with a test of `var` whose sample time, or due time while it has none, lies in
  // [start, end). The pointer stays valid until the next call. Throws OdbcError.
  Sample* Find(int var, DateTime start, DateTime end);
  // The first sample definition with a test of `var`.
  std::optional<std::int64_t> DefinitionOf(int var);
  // The person whose people column `field` holds `user`.
  std::optional<std::string> Person(const std::string& field, const std::string& user);
  // A sample the writer has just created, due at `due`, with its tests as stored.
  void Created(std::int64_t id, DateTime due);

  // Stores a sample's status, sample time and sampled-by person with the audit columns; the second form only
  // the status.
  void UpdateSample(const Sample& sample, const std::string& user, DateTime now);
  void UpdateSampleStatus(const Sample& sample, const std::string& user, DateTime now);
  // Marks the test complete at `when` by `person`.
  void CompleteTest(Test& test, DateTime when, std::int64_t person, const std::string& user, DateTime now);

 private:
  void Load();
  std::vector<Test> ReadTests(std::int64_t sample_id);
  Sample ReadSample(std::int64_t id);
  static bool InSlot(const Sample& sample, DateTime start, DateTime end);

  OdbcStatementCache& statements_;
  bool set_ = false;
  bool loaded_ = false;
  DateTime from_;
  DateTime to_;
  std::vector<Sample> samples_;                     // of the window, by id
  std::map<int, std::vector<std::size_t>> by_var_;  // variable -> positions in samples_ with a test of it
  std::map<int, std::int64_t> definitions_;         // variable -> its first sample definition
  std::map<std::string, std::optional<std::string>> people_;  // field + user -> person
  Sample scratch_;  // the sample of the last question outside the window
};

}  // namespace k27305
