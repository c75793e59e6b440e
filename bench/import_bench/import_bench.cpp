#include "import_bench/import_bench.h"

#include <filesystem>
#include <iostream>
#include <regex>
#include <stdexcept>

#include "capture/request_log.h"
#include "capture/statement_kinds.h"
#include "capture/statement_log.h"
#include "config/app_config.h"
#include "import_bench/measured_run.h"
#include "source/json_reader.h"
#include "support/program_setup.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace k27305::bench {
namespace {

// Binary megabyte: answer bytes are divided by 1048576.
constexpr double kMegabyte = 1024.0 * 1024.0;
// Statements per commit in the grouped floor replay.
constexpr int kGroupedCommits = 500;

// The sum of the numbers that follow `pattern` in the import's output.
double SumAfter(const std::string& output, const std::string& pattern) {
  // The pattern is itself a regex, so callers escape its special characters. Only whole digits are
  // captured. With "Loaded", the output "Loaded 120 ... Loaded 30" sums to 150.
  const std::regex number(pattern + R"(\s*(\d+))");
  double sum = 0;
  for (std::sregex_iterator it(output.begin(), output.end(), number), end; it != end; ++it) {
    sum += std::stod((*it)[1].str());
  }
  return sum;
}

// A zero or negative whole gives 0 instead of infinity or a negative ratio.
double Ratio(double part, double whole) { return whole > 0 ? part / whole : 0; }

// The numbers of bench-replay's one-line answer.
std::map<std::string, double> ReplayAnswer(const testing::ProgramResult& result, const std::string& what) {
  // Keeps only numeric members of the answer; string or nested members are dropped, so a missing
  // number surfaces later when at() is called for it.
  if (result.exit_code != 0) throw std::runtime_error(what + " failed: " + result.err);
  JsonReader reader;
  const auto parsed = reader.parse(result.out);
  if (!parsed || !parsed->IsObject()) throw std::runtime_error(what + " answered '" + result.out + "'");
  std::map<std::string, double> numbers;
  for (const JsonMember& member : parsed->AsObject()) {
    if (member.value.IsNumber()) numbers[member.name] = member.value.AsNumber();
  }
  return numbers;
}

}  // namespace

struct ImportBench::ImportRun {
  MeasuredRun measured;
  // Counted as the growth of the log folder across the one import.
  std::uintmax_t log_bytes = 0;  // written to the program's log folder
};

// The workload covers days times scale, so 7 days at scale 3 gives 21 days. captures_ starts with
// one default Capture per kind, none available until CaptureImports runs.
ImportBench::ImportBench(BenchOptions options)
    : options_(std::move(options)),
      workload_(testing::BenchWorkload{.days = options_.days * options_.scale}),
      kinds_({{"first_import", "NO"}, {"second_import", "NO"}, {"second_import_skip_unchanged", "YES"}}),
      captures_(kinds_.size()),
      sim_(workload_.Tenant()) {
  // The program configuration must be defined before AppConfig is read; the client secret is kept
  // for the HTTP replays.
  testing::DefineProgramConfiguration();
  client_secret_ = AppConfig().item("K27305\\CLIENT_SECRET");
  std::filesystem::create_directories(options_.work_folder);
}

BenchReport ImportBench::Run() {
  BenchReport report;
  report.scale = options_.scale;
  report.days = workload_.days;
  report.rounds = options_.rounds;
  CaptureImports();
  // Durability with fsync off runs all its rounds before the durability with fsync on.
  for (const Durability durability : {Durability::kFsyncOff, Durability::kFsyncOn}) {
    std::vector<std::vector<ImportFigures>> by_import(kinds_.size());
    for (int round = 1; round <= options_.rounds; ++round) {
      std::cerr << "import-bench: " << DurabilityName(durability) << ", round " << round << " of "
                << options_.rounds << '\n';
      std::vector<ImportFigures> figures = Round(durability, round);
      // Round returns one ImportFigures per kind in kinds_ order, so index i gathers kind i's
      // rounds.
      for (std::size_t i = 0; i < figures.size(); ++i) by_import[i].push_back(std::move(figures[i]));
    }
    auto& imports =
        report.durabilities
            .emplace_back(DurabilityName(durability), std::vector<std::pair<std::string, ImportFigures>>{})
            .second;
    for (std::size_t i = 0; i < by_import.size(); ++i) {
      // Kinds without a capture were skipped in every round and are left out of the report.
      if (captures_[i].available) imports.emplace_back(kinds_[i].name, Median(by_import[i]));
    }
  }
  return report;
}

ImportBench::ImportRun ImportBench::RunImport(const BenchProgramFolder& folder,
                                              const std::string& name) const {
  ImportRun run;
  // Taking the size before the import makes log_bytes count only this import's writes.
  const std::uintmax_t log_bytes_before = folder.LogBytes();
  // TZ=UTC keeps the formatted window from being shifted by the machine's local time zone.
  run.measured = RunMeasured({options_.program,
                              {"import", "--from", workload_.WindowStart().Format("yyyy-mm-dd hh:nn:ss"),
                               "--to", workload_.WindowEnd().Format("yyyy-mm-dd hh:nn:ss")},
                              {{"K27305_HOME", folder.Path()}, {"TZ", "UTC"}},
                              ""});
  if (run.measured.result.exit_code != 0) {
    throw std::runtime_error(name + " failed (exit code " + std::to_string(run.measured.result.exit_code) +
                             "): " + run.measured.result.err);
  }
  run.log_bytes = folder.LogBytes() - log_bytes_before;
  return run;
}

void ImportBench::CaptureImports() {
  std::cerr << "import-bench: capturing what the imports send\n";
  // This is the only database with statement logging on; the measured rounds run with logging off.
  const BenchDatabase db(Durability::kFsyncOff, /*log_statements=*/true);
  const BenchProgramFolder folder(options_.work_folder + "/program-capture", db.Db(), sim_, options_.program);
  const std::string request_log = sim_.Folder() + "/requests.log";
  // All kinds run in kinds_ order against this one database and folder, so each import finds the
  // data the previous one left.
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    // If the program refuses the setting, a kind asking for "NO" still runs; only a kind needing
    // another value is left out, and its capture stays unavailable.
    if (!folder.Set("OPTIONS\\SKIP_UNCHANGED_VALUES", kinds_[i].skip_unchanged) &&
        kinds_[i].skip_unchanged != "NO") {
      std::cerr << "import-bench: the program has no OPTIONS\\SKIP_UNCHANGED_VALUES; " << kinds_[i].name
                << " left out\n";
      continue;
    }
    // Both marks are taken just before the import, so the slices cut afterwards hold only this
    // import's statements and requests.
    const std::uintmax_t statements_mark = db.LogMark();
    const std::uintmax_t requests_mark = std::filesystem::file_size(request_log);
    RunImport(folder, kinds_[i].name);

    Capture& capture = captures_[i];
    const std::string stem = options_.work_folder + "/" + kinds_[i].name;
    // Capture holds the availability flag, the statement log path, the request log path, the path
    // of the changing file passed later to bench-replay, and the counts.
    capture = Capture{true, stem + ".statements.log", stem + ".requests.log", stem + ".changing", {}};
    const std::string statement_log = db.LogSince(statements_mark);
    testing::WriteWholeFile(capture.statements, statement_log);
    const std::string requests = testing::ReadWholeFile(request_log).substr(requests_mark);
    testing::WriteWholeFile(capture.requests, requests);

    const std::vector<LoggedStatement> statements = ReadStatementLog(statement_log);
    // Every kind is set to zero first, so kinds with no statements still appear with 0.
    for (const std::string& kind : StatementKinds()) capture.counts.statements_by_kind[kind] = 0;
    for (const LoggedStatement& statement : statements) {
      ++capture.counts.statements_by_kind[std::string(StatementKind(statement.sql))];
    }
    capture.counts.values["statements"] = static_cast<double>(statements.size());
    capture.counts.values["http_requests"] = static_cast<double>(ReadRequestLog(requests).size());
    std::cerr << "import-bench: " << kinds_[i].name << " sent " << statements.size() << " statements and "
              << capture.counts.values["http_requests"] << " requests\n";
  }
}

std::vector<ImportFigures> ImportBench::Round(Durability durability, int round) {
  std::vector<ImportFigures> figures(kinds_.size());
  {
    // The measured database and folder live only in this block, so they are gone before AddReplays
    // creates its own databases.
    const BenchDatabase db(durability, /*log_statements=*/false);
    const BenchProgramFolder folder(
        options_.work_folder + "/program-" + DurabilityName(durability) + "-" + std::to_string(round),
        db.Db(), sim_, options_.program);
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      if (!captures_[i].available) continue;
      // The result is ignored because CaptureImports already checked whether this kind's setting
      // is accepted.
      folder.Set("OPTIONS\\SKIP_UNCHANGED_VALUES", kinds_[i].skip_unchanged);
      figures[i] = MeasureImport(db, folder, i);
    }
  }
  AddReplays(durability, figures);
  return figures;
}

ImportFigures ImportBench::MeasureImport(const BenchDatabase& db, const BenchProgramFolder& folder,
                                         std::size_t kind) const {
  // Server CPU is measured as the difference across this one import.
  const double server_cpu_before = db.ServerCpuSeconds();
  const ImportRun run = RunImport(folder, kinds_[kind].name);
  const double server_cpu = db.ServerCpuSeconds() - server_cpu_before;

  // Starting from the capture's counts supplies statements, http_requests and the per-kind counts
  // without logging statements in this round.
  ImportFigures figures = captures_[kind].counts;
  auto& v = figures.values;
  const std::string& output = run.measured.result.out;
  v["wall_s"] = run.measured.wall_seconds;
  v["program_cpu_s"] = run.measured.cpu_seconds;
  v["server_cpu_s"] = server_cpu;
  v["peak_rss_mb"] = run.measured.peak_rss_mb;
  v["logical_writes"] = SumAfter(output, R"(# of Logical Write Transactions\s*:)");
  v["physical_writes"] = SumAfter(output, R"(# of Physical Write Transactions\s*:)");
  v["source_records"] = SumAfter(output, "Loaded");
  // For example, 12000 logical writes in 40 s give 300 values/s, and 18000 statements over 12000
  // writes give 1.5 round trips per value.
  v["values_per_s"] = Ratio(v["logical_writes"], run.measured.wall_seconds);
  v["round_trips_per_value"] = Ratio(v["statements"], v["logical_writes"]);
  v["log_bytes_per_value"] = Ratio(static_cast<double>(run.log_bytes), v["logical_writes"]);
  std::cerr << "import-bench: " << kinds_[kind].name << " " << run.measured.wall_seconds << " s\n";
  return figures;
}

void ImportBench::AddReplays(Durability durability, std::vector<ImportFigures>& figures) const {
  enum class Replay { kBare, kFloor, kFloorGrouped };
  // The bare replay passes the changing file with --changes, the floor replays with --only, and
  // the grouped floor also adds --group 500.
  const auto replay_sql = [&](const BenchDatabase& db, const Capture& capture, Replay replay) {
    std::vector<std::string> args = {"sql", "--log", capture.statements, "--connect",
                                     db.ReplayConnectionString()};
    args.insert(args.end(), {replay == Replay::kBare ? "--changes" : "--only", capture.changing});
    if (replay == Replay::kFloorGrouped)
      args.insert(args.end(), {"--group", std::to_string(kGroupedCommits)});
    return ReplayAnswer(testing::RunProgram({ReplayBinary(), args, {}, ""}), "the statement replay");
  };
  // Each replay starts from the data set as loaded, as the imports did.
  const auto each_on_fresh_database = [&](Replay replay, const char* figure) {
    // One database serves each replay mode, and the kinds replay one after another on it.
    const BenchDatabase db(durability, /*log_statements=*/false);
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (!captures_[i].available) continue;
      const auto answer = replay_sql(db, captures_[i], replay);
      // at() throws std::out_of_range if bench-replay's answer lacks "seconds" (or "errors" for
      // the bare replay).
      figures[i].values[figure] = answer.at("seconds");
      if (replay == Replay::kBare) figures[i].values["replay_errors"] = answer.at("errors");
    }
  };
  each_on_fresh_database(Replay::kBare, "bare_sql_s");
  each_on_fresh_database(Replay::kFloor, "floor_sql_s");
  // What the floor would cost with the commits grouped: the answer to whether grouping them is worth it.
  each_on_fresh_database(Replay::kFloorGrouped, "floor_grouped_sql_s");

  // The request replay does not touch the database, so it runs once per kind after the SQL
  // replays.
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (!captures_[i].available) continue;
    const auto http =
        ReplayAnswer(testing::RunProgram({ReplayBinary(),
                                          {"http", "--log", captures_[i].requests, "--port",
                                           std::to_string(sim_.Port()), "--ca", sim_.CaFile(), "--password",
                                           kBenchNimbraPassword, "--client-secret", client_secret_},
                                          {},
                                          ""}),
                     "the request replay");
    auto& v = figures[i].values;
    v["bare_http_s"] = http.at("seconds");
    v["raw_answer_mb"] = http.at("answer_bytes") / kMegabyte;
    // For example, bare_sql_s 30 and bare_http_s 10 give bare_s 40; with wall_s 60 the overhead
    // ratio is 1.5.
    v["bare_s"] = v["bare_sql_s"] + v["bare_http_s"];
    v["floor_s"] = v["floor_sql_s"] + v["bare_http_s"];
    v["overhead_ratio"] = Ratio(v["wall_s"], v["bare_s"]);
    v["floor_ratio"] = Ratio(v["wall_s"], v["floor_s"]);
    // Peak memory in megabytes per megabyte of raw HTTP answer; 0 when there was no answer.
    v["peak_rss_per_answer"] = Ratio(v["peak_rss_mb"], v["raw_answer_mb"]);
  }
}

}  // namespace k27305::bench
