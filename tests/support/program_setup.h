#pragma once

#include <string>

#include "support/nimbra_sim.h"
#include "support/tessary_db.h"

namespace k27305::testing {

// Defines every configuration key with its default in the process-wide configuration (once per process) and
// resets the values this file's helpers set.
void DefineProgramConfiguration();

// Points the process-wide configuration at a database stand-in, as an administrator would configure it.
void UseDatabase(const TessaryDb& db);

// Points the process-wide configuration at a cloud stand-in: address, account, CA bundle and connect-to.
void UseCloud(const NimbraSim& sim, const std::string& user = "lab.user@acme.test",
              const std::string& password = "Lab&Pass=1 +x");

// Sends the process-wide log into `folder` at the given verbosity (a new file), in interactive or service mode.
void UseLog(const std::string& folder, int verbosity, bool service_mode = false);

}  // namespace k27305::testing
