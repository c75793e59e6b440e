#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "target/import_writer.h"
#include "util/date_time.h"

namespace k27305 {

// What an import would leave in one variable's slot: the value of the last record written there and the
// last comment written there (a later record without a comment leaves an earlier comment in place).
struct ExpectedSlot {
  std::string facility;
  std::int32_t varid = 0;
  std::int32_t var_number = 0;
  std::string var_name;
  std::string var_type;
  DateTime slot;
  std::optional<double> number;  // set when a value is written
  std::string value_text;
  int approval = 0;  // the status the value is written with
  std::optional<std::string> comment;
};

// The expected slots of a run, ordered by facility, variable and slot.
using ExpectedSlotKey = std::tuple<std::string, std::int32_t, std::int64_t>;
using ExpectedSlots = std::map<ExpectedSlotKey, ExpectedSlot>;

// Writers that store nothing: each value and comment an import run hands them is noted in `into` instead,
// a later write to the same slot replacing an earlier one as in the database. They write no logbook entry and
// report every write as neither done nor refused, so the run logs and counts no writes. `into` must outlive
// the factory.
std::unique_ptr<ImportWriterFactory> MakeExpectationWriterFactory(ExpectedSlots& into);

}  // namespace k27305
