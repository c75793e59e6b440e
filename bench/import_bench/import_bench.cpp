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

constexpr double kMegabyte = 1024.0 * 1024.0;

// The sum of the numbers that follow `label` in the import's output.
double SumAfter(const std::string& output, const std::string& pattern) {
  const std::regex number(pattern + R"(\s*(\d+))");
  double sum = 0;
  for (std::sregex_iterator it(output.begin(), output.end(), number), end; it != end; ++it) {
    sum += std::stod((*it)[1].str());
  }
  return sum;
}

double Ratio(double part, double whole) { return whole > 0 ? part / whole : 0; }

// The numbers of bench-replay's one-line answer.
std::map<std::string, double> ReplayAnswer(const testing::ProgramResult& result, const std::string& what) {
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

std::string FileSize(const std::string& path) { return std::to_string(std::filesystem::file_size(path)); }

}  // namespace

ImportBench::ImportBench(BenchOptions options)
    : options_(std::move(options)),
      workload_(testing::BenchWorkload{.days = options_.days * options_.scale}),
      kinds_({{"first_import", "NO"}, {"second_import", "NO"}, {"second_import_skip_unchanged", "YES"}}),
      sim_(workload_.Tenant()) {
  testing::DefineProgramConfiguration();
  client_secret_ = AppConfig().item("K27305\\CLIENT_SECRET");
  std::filesystem::create_directories(options_.work_folder);
}

BenchReport ImportBench::Run() {
  BenchReport report;
  report.scale = options_.scale;
  report.days = workload_.days;
  report.rounds = options_.rounds;
  for (const Durability durability : {Durability::kFsyncOff, Durability::kFsyncOn}) {
    std::vector<std::vector<ImportFigures>> by_import(kinds_.size());
    for (int round = 1; round <= options_.rounds; ++round) {
      std::cerr << "import-bench: " << DurabilityName(durability) << ", round " << round << " of "
                << options_.rounds << '\n';
      std::vector<ImportFigures> figures = Round(durability, round);
      for (std::size_t i = 0; i < figures.size(); ++i) by_import[i].push_back(std::move(figures[i]));
    }
    auto& imports =
        report.durabilities
            .emplace_back(DurabilityName(durability), std::vector<std::pair<std::string, ImportFigures>>{})
            .second;
    for (std::size_t i = 0; i < by_import.size(); ++i) {
      if (by_import[i].front().values.empty()) continue;  // an import this build cannot run
      imports.emplace_back(kinds_[i].name, Median(by_import[i]));
    }
  }
  return report;
}

std::vector<ImportFigures> ImportBench::Round(Durability durability, int round) {
  std::vector<ImportFigures> figures(kinds_.size());
  std::vector<Capture> captures(kinds_.size());
  {
    const BenchDatabase db(durability);
    const BenchProgramFolder folder(
        options_.work_folder + "/program-" + DurabilityName(durability) + "-" + std::to_string(round),
        db.Db(), sim_);
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      if (!folder.Set("OPTIONS\\SKIP_UNCHANGED_VALUES", kinds_[i].skip_unchanged) &&
          kinds_[i].skip_unchanged != "NO") {
        std::cerr << "import-bench: this build has no OPTIONS\\SKIP_UNCHANGED_VALUES; " << kinds_[i].name
                  << " left out\n";
        continue;
      }
      const std::string stem = options_.work_folder + "/" + DurabilityName(durability) + "-" + kinds_[i].name;
      captures[i] = Capture{stem + ".statements.log", stem + ".requests.log", stem + ".changing"};
      figures[i] = MeasureImport(db, folder, kinds_[i].name, captures[i]);
    }
  }
  AddReplays(durability, figures, captures);
  return figures;
}

ImportFigures ImportBench::MeasureImport(const BenchDatabase& db, const BenchProgramFolder& folder,
                                         const std::string& name, Capture& capture) {
  const std::uintmax_t statements_mark = db.LogMark();
  const std::string request_log = sim_.Folder() + "/requests.log";
  const std::uintmax_t requests_mark = std::filesystem::file_size(request_log);
  const std::uintmax_t log_bytes_before = folder.LogBytes();
  const double server_cpu_before = db.ServerCpuSeconds();
  const MeasuredRun run =
      RunMeasured({K27305Binary(),
                   {"import", "--from", workload_.WindowStart().Format("yyyy-mm-dd hh:nn:ss"), "--to",
                    workload_.WindowEnd().Format("yyyy-mm-dd hh:nn:ss")},
                   {{"K27305_HOME", folder.Path()}, {"TZ", "UTC"}},
                   ""});
  const double server_cpu = db.ServerCpuSeconds() - server_cpu_before;
  if (run.result.exit_code != 0) {
    throw std::runtime_error(name + " failed (exit code " + std::to_string(run.result.exit_code) +
                             "): " + run.result.err);
  }

  const std::string statement_log = db.LogSince(statements_mark);
  testing::WriteWholeFile(capture.statements, statement_log);
  std::string requests = testing::ReadWholeFile(request_log).substr(requests_mark);
  testing::WriteWholeFile(capture.requests, requests);

  ImportFigures figures;
  auto& v = figures.values;
  const std::vector<LoggedStatement> statements = ReadStatementLog(statement_log);
  for (const std::string& kind : StatementKinds()) figures.statements_by_kind[kind] = 0;
  for (const LoggedStatement& statement : statements)
    ++figures.statements_by_kind[std::string(StatementKind(statement.sql))];
  v["wall_s"] = run.wall_seconds;
  v["program_cpu_s"] = run.cpu_seconds;
  v["server_cpu_s"] = server_cpu;
  v["peak_rss_mb"] = run.peak_rss_mb;
  v["logical_writes"] = SumAfter(run.result.out, R"(# of Logical Write Transactions\s*:)");
  v["physical_writes"] = SumAfter(run.result.out, R"(# of Physical Write Transactions\s*:)");
  v["source_records"] = SumAfter(run.result.out, "Loaded");
  v["statements"] = static_cast<double>(statements.size());
  v["http_requests"] = static_cast<double>(ReadRequestLog(requests).size());
  v["values_per_s"] = Ratio(v["logical_writes"], run.wall_seconds);
  v["round_trips_per_value"] = Ratio(v["statements"], v["logical_writes"]);
  v["log_bytes_per_value"] =
      Ratio(static_cast<double>(folder.LogBytes() - log_bytes_before), v["logical_writes"]);
  std::cerr << "import-bench: " << name << " " << run.wall_seconds << " s, " << statements.size()
            << " statements, " << FileSize(capture.requests) << " bytes of request log\n";
  return figures;
}

void ImportBench::AddReplays(Durability durability, std::vector<ImportFigures>& figures,
                             const std::vector<Capture>& captures) {
  const auto replay_sql = [&](const BenchDatabase& db, const Capture& capture, bool floor) {
    std::vector<std::string> args = {"sql", "--log", capture.statements, "--connect",
                                     db.ReplayConnectionString()};
    args.insert(args.end(), {floor ? "--only" : "--changes", capture.changing});
    return ReplayAnswer(testing::RunProgram({ReplayBinary(), args, {}, ""}),
                        floor ? "the floor replay" : "the bare replay");
  };
  {
    const BenchDatabase db(durability);
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].values.empty()) continue;
      const auto bare = replay_sql(db, captures[i], false);
      figures[i].values["bare_sql_s"] = bare.at("seconds");
      figures[i].values["replay_errors"] = bare.at("errors");
    }
  }
  {
    const BenchDatabase db(durability);
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].values.empty()) continue;
      figures[i].values["floor_sql_s"] = replay_sql(db, captures[i], true).at("seconds");
    }
  }
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (figures[i].values.empty()) continue;
    const auto http =
        ReplayAnswer(testing::RunProgram({ReplayBinary(),
                                          {"http", "--log", captures[i].requests, "--port",
                                           std::to_string(sim_.Port()), "--ca", sim_.CaFile(), "--password",
                                           kBenchNimbraPassword, "--client-secret", client_secret_},
                                          {},
                                          ""}),
                     "the request replay");
    auto& v = figures[i].values;
    v["bare_http_s"] = http.at("seconds");
    v["raw_answer_mb"] = http.at("answer_bytes") / kMegabyte;
    v["bare_s"] = v["bare_sql_s"] + v["bare_http_s"];
    v["floor_s"] = v["floor_sql_s"] + v["bare_http_s"];
    v["overhead_ratio"] = Ratio(v["wall_s"], v["bare_s"]);
    v["floor_ratio"] = Ratio(v["wall_s"], v["floor_s"]);
    v["peak_rss_per_answer"] = Ratio(v["peak_rss_mb"], v["raw_answer_mb"]);
  }
}

}  // namespace k27305::bench
