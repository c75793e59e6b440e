#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "csv/common_var_gatherer_csv.h"
#include "source/common_type_lims_match_rec.h"
#include "source/custom_source.h"
#include "target/common_var_gatherer.h"
#include "target/root_connect.h"
#include "util/date_time.h"
#include "util/stop_request.h"

namespace k27305 {

// The variables a source read test reads for: variables of the Tessary catalogue, or, when the variables
// come from the CSV variable file, lines of that file.
struct SourceTestVariables {
  std::shared_ptr<const CommonVarGatherer> catalogue;
  std::shared_ptr<const CommonVarGathererCSV> csv_file;

  int Count() const;
  int FacilityCount() const;
};

// Every variable of this interface: those linked to the configured collector, or in CSV-input mode every
// line of the CSV variable file.
struct AllTestVariables {
  std::optional<SourceTestVariables> variables;  // none when they could not be read
  RootConnectResult connected;                   // why Tessary could not be reached
  std::string error;                             // why they could not be read otherwise
};
AllTestVariables ReadAllTestVariables();

// Lets a window follow a read on another thread and stop it.
class SourceReadControl {
 public:
  StopRequest& Stop() { return stop_; }
  void Publish(CustomSource::ReadProgress progress);
  CustomSource::ReadProgress Latest() const;

 private:
  StopRequest stop_;
  mutable std::mutex mutex_;
  CustomSource::ReadProgress latest_;
};

struct SourceTestResult {
  enum class Outcome { kRead, kNothingToRead, kFailed, kStopped };
  Outcome outcome = Outcome::kFailed;
  std::vector<CommonTypeLimsMatchRec> records;  // in time order, when read
  std::string reason;                           // why nothing was read
};

// Signs in and reads the window [start, end] for `variables` as an import would, and hands back the
// records; nothing is written anywhere. The progress goes to `control`, whose stop ends the read at once.
SourceTestResult ReadSourceForTest(const SourceTestVariables& variables, DateTime start, DateTime end,
                                   SourceReadControl& control);

}  // namespace k27305
