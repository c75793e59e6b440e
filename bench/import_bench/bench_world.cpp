#include "import_bench/bench_world.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "capture/statement_log.h"
#include "import_bench/server_cpu.h"
#include "support/run_program.h"

namespace k27305::bench {
namespace {

// K27305_SOURCE_DIR must be defined at build time; the script is found relative to it.
std::string TessaryDbScript() { return std::string(K27305_SOURCE_DIR) + "/tools/tessary-db/tessary-db"; }

void RunOrThrow(const testing::ProgramRun& run, const std::string& what) {
  const testing::ProgramResult result = testing::RunProgram(run);
  // The message carries standard error first, then standard output.
  if (result.exit_code != 0) throw std::runtime_error(what + " failed: " + result.err + result.out);
}

}  // namespace

std::string DurabilityName(Durability durability) {
  return durability == Durability::kFsyncOff ? "fsync_off" : "fsync_on";
}

std::string K27305Binary() { return testing::BuiltBinary("src/cli/k27305"); }
std::string ReplayBinary() { return testing::BuiltBinary("bench/bench-replay"); }

BenchDatabase::BenchDatabase(Durability durability, bool log_statements)
    : db_(std::make_unique<testing::TessaryDb>(testing::DbLayout::SqlServer, "demo")) {
  // fsync, synchronous_commit and full_page_writes all follow this one switch, so there is no
  // mixed setting.
  const std::string on_off = durability == Durability::kFsyncOn ? "on" : "off";
  RunOrThrow(
      {TessaryDbScript(),
       {"settings", "--dir", db_->Folder(), "fsync=" + on_off, "synchronous_commit=" + on_off,
        "full_page_writes=" + on_off, std::string("log_statement=") + (log_statements ? "all" : "none"),
        "log_line_prefix=" + std::string(kLogLinePrefix)},
       {},
       ""},
      "setting the stand-in's durability");
}

std::uintmax_t BenchDatabase::LogMark() const {
  // std::filesystem::file_size throws if server.log does not exist yet.
  return std::filesystem::file_size(db_->Folder() + "/server.log");
}

std::string BenchDatabase::LogSince(std::uintmax_t mark) const {
  std::ifstream log(db_->Folder() + "/server.log", std::ios::binary);
  // Seeking to the mark skips everything logged before it, so only lines appended since LogMark
  // are returned.
  log.seekg(static_cast<std::streamoff>(mark));
  return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

std::string BenchDatabase::ReplayConnectionString() const {
  // "{database}" and "{user}" stay literal; the replay tool fills them per statement.
  return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(db_->Port()) +
         ";Database={database};UID={user};PWD=" + db_->Password();
}

double BenchDatabase::ServerCpuSeconds() const { return bench::ServerCpuSeconds(db_->Folder()); }

BenchProgramFolder::BenchProgramFolder(const std::string& path, const testing::TessaryDb& db,
                                       const testing::NimbraSim& sim, std::string program)
    : path_(path), program_(std::move(program)) {
  // create_directories does nothing if the folder already exists, so a rerun can reuse the path.
  std::filesystem::create_directories(path_);
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", std::to_string(db.DbType())},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", db.Provider()},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", db.DataSource()},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", db.Customization()},
      {"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", std::to_string(db.InterfaceId())},
      {"K27305\\NIMBRA_URL", sim.BaseUrl()},
      {"K27305\\NIMBRA_USERNAME", kBenchNimbraUser},
      {"K27305\\CA_BUNDLE", sim.CaFile()},
      {"K27305\\CONNECT_TO", sim.ConnectTo()},
  };
  // Each setting goes through the command line, and the first refusal aborts construction.
  for (const auto& [key, value] : settings) {
    if (!Set(key, value)) throw std::runtime_error("the program refused the setting " + key);
  }
  // Both passwords go in on standard input with a trailing newline, not as arguments.
  RunOrThrow(
      {program_, {"config", "set-password", "--database"}, {{"K27305_HOME", path_}}, db.Password() + "\n"},
      "setting the database password");
  RunOrThrow({program_,
              {"config", "set-password", "K27305\\NIMBRA_PWD"},
              {{"K27305_HOME", path_}},
              std::string(kBenchNimbraPassword) + "\n"},
             "setting the Nimbra password");
}

bool BenchProgramFolder::Set(const std::string& key, const std::string& value) const {
  // Only the exit code counts; the command's output is discarded.
  return testing::RunProgram({program_, {"config", "set", key, value}, {{"K27305_HOME", path_}}, ""})
             .exit_code == 0;
}

std::uintmax_t BenchProgramFolder::LogBytes() const {
  std::uintmax_t bytes = 0;
  // With the error_code overload a missing log folder yields no entries instead of throwing, so
  // LogBytes is 0 before the program has logged anything.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_ + "/log", error)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

}  // namespace k27305::bench
