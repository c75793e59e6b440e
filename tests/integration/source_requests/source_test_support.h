#pragma once
// Shared pieces of the source request tests: a simulator for the whole program, the source settings that
// point at it, its request log, fault control and the process log.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/qen_configuration.h"
#include "support/nimbra_sim.h"

namespace k27305::testing {

// The simulator's reading account and OAuth client (its defaults).
inline const std::string kSimUser = "lab.user@acme.test";
inline const std::string kSimPassword = "Lab&Pass=1 +x";
inline const std::string kSimClientSecret = "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58";
// A location parameter of every generated tenant.
inline const std::string kSimLpid = "100101";

// One simulator for the whole test program, started on first use.
NimbraSim& SharedSim();

// Defined source settings pointing at the simulator; `overrides` are applied last.
std::unique_ptr<QENConfiguration> SourceConfig(
    const NimbraSim& sim, const std::vector<std::pair<std::string, std::string>>& overrides = {});

// One line of the simulator's request log.
struct ServedRequest {
  std::string method;
  std::string host;  // service prefix, e.g. "vever"
  std::string path;
  std::string query;   // as sent, "%20" decoded to blanks
  long token_seq = 0;  // 0 when no valid token was shown
  long status = 0;
};
// The requests served after the first `from`.
std::vector<ServedRequest> ServedRequests(const NimbraSim& sim, std::size_t from = 0);
std::size_t ServedCount(const NimbraSim& sim);

// Replaces the simulator's fault rules by these (one per line, as its control endpoint takes them).
void SetSimFaults(const NimbraSim& sim, const std::string& rules);
void ExpireSimTokens(const NimbraSim& sim);

// The process log in a temporary folder at the given verbosity, written through line by line.
void UseTestLog(int verbosity);
// Everything written to the process log so far, and its length as a mark for LogSince.
std::string LogText();
std::string LogSince(std::size_t mark);

}  // namespace k27305::testing
