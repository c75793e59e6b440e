#pragma once

namespace k27305 {

// What the schedule runner starts when a run is due: the import of every linked variable.
class ScheduledImport {
 public:
  virtual ~ScheduledImport() = default;
  // `csv_input`: take the variables from the CSV input file instead of the database.
  // `test_mode`: decide everything, store nothing.
  virtual void ImportAllLinked(bool csv_input, bool test_mode) = 0;
};

}  // namespace k27305
