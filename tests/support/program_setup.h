#pragma once

#include <string>
#include <string_view>

#include "odbc/odbc_connection.h"
#include "support/nimbra_sim.h"
#include "support/tessary_db.h"
#include "target/common_var_gatherer.h"
#include "util/date_time.h"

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

// An open connection to the root database the configuration names. Throws OdbcError when it cannot be opened.
OdbcConnection OpenRootConnection();

// What the driver hands to an import run: the collector's facilities and variables in `db`, the lock dates of
// `facilities` ("FAC1~FAC2"), the stored last-run dates when `stored_last_runs`, and `start` to `end` as the
// window of a facility without one. Throws std::runtime_error naming the step that failed.
CommonVarGatherer GatherForImport(const TessaryDb& db, std::string_view facilities, DateTime start,
                                  DateTime end, bool stored_last_runs = true);

}  // namespace k27305::testing
