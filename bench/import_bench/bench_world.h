#pragma once
// What the import benchmark runs against: a fresh database stand-in per phase, with the durability under test
// and every statement logged, and a program folder configured for it and for the cloud stand-in.

#include <cstdint>
#include <memory>
#include <string>

#include "support/nimbra_sim.h"
#include "support/tessary_db.h"

namespace k27305::bench {

enum class Durability {
  kFsyncOff,  // the stand-in as the tests run it: fsync, synchronous commit and full page writes off
  kFsyncOn,   // a production server's durability: each commit waits for the disk
};

std::string DurabilityName(Durability durability);

class BenchDatabase {
 public:
  // With `log_statements`, the server logs every statement it runs.
  BenchDatabase(Durability durability, bool log_statements);

  const testing::TessaryDb& Db() const { return *db_; }
  // Bytes of the server's log so far, and the log from such a mark on.
  std::uintmax_t LogMark() const;
  std::string LogSince(std::uintmax_t mark) const;
  // A connection string for bench-replay: "{database}" and "{user}" stand for a statement's own.
  std::string ReplayConnectionString() const;
  double ServerCpuSeconds() const;

 private:
  std::unique_ptr<testing::TessaryDb> db_;
};

// A program folder (K27305_HOME) whose configuration points at the two stand-ins.
class BenchProgramFolder {
 public:
  // `program` is the k27305 binary whose configuration it is.
  BenchProgramFolder(const std::string& path, const testing::TessaryDb& db, const testing::NimbraSim& sim,
                     std::string program);

  const std::string& Path() const { return path_; }
  // Sets a configuration value with the command line; false when the program refuses it.
  bool Set(const std::string& key, const std::string& value) const;
  // Bytes in the log folder.
  std::uintmax_t LogBytes() const;

 private:
  std::string path_;
  std::string program_;
};

// The account the benchmark imports with (nimbra-sim's default account).
inline constexpr const char* kBenchNimbraUser = "lab.user@acme.test";
inline constexpr const char* kBenchNimbraPassword = "Lab&Pass=1 +x";

// The command line of this build, and the replay tool.
std::string K27305Binary();
std::string ReplayBinary();

}  // namespace k27305::bench
