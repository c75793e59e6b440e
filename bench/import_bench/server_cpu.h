#pragma once

#include <string>

namespace k27305::bench {

// Processor time (user and system, seconds) that the PostgreSQL server of a stand-in folder has used so far:
// the postmaster, the children it has reaped (the ended connections) and its living children.
double ServerCpuSeconds(const std::string& stand_in_folder);

}  // namespace k27305::bench
