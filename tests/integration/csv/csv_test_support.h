#pragma once
// Shared pieces of the CSV tests: one simulator for the program, the upload account, fault control and the
// process log.

#include <string>

#include "csv/upload_settings.h"
#include "support/nimbra_sim.h"

namespace k27305::testing {

inline const std::string kUploadUser = "upload.user@acme.test";
inline const std::string kUploadPassword = "Upload&Pass=2";

// One simulator for the whole test program, started on first use; each call points the configuration at it.
NimbraSim& SharedSim();

// The upload account of the simulator; `plant_id` as given.
UploadSettings SimUploadSettings(const NimbraSim& sim, const std::string& plant_id = "");

// Replaces the simulator's fault rules (one per line, as its control endpoint takes them).
void SetSimFaults(const NimbraSim& sim, const std::string& rules);

// A fresh process log in `folder` at verbosity 9, interactive: activity lines reach a sink and boxes a
// presenter. Its text.
void UseTestLog(const std::string& folder);
std::string LogText();

}  // namespace k27305::testing
