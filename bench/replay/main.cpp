// bench-replay: the bare cost of what an import sent, for the import benchmark.
//
//   bench-replay sql  --log FILE --connect ODBC-STRING [--only FILE] [--changes FILE] [--group N]
//   bench-replay http --log FILE --port N --ca FILE --password TEXT --client-secret TEXT
//
// "sql" replays the statements of a piece of the database stand-in's statement log (the connection string
// names "{database}" and "{user}"); --only replays just the statement positions listed in FILE, --changes
// writes the positions of the statements that changed rows, --group commits every N statements of a
// connection instead of each one. "http" replays a piece of nimbra-sim's request
// log. Either prints one JSON line with what it measured.

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "capture/request_log.h"
#include "capture/statement_log.h"
#include "replay/http_replay.h"
#include "replay/sql_replay.h"

namespace {

using namespace k27305::bench;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> Options(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

std::string Required(const std::map<std::string, std::string>& options, const std::string& name) {
  const auto found = options.find(name);
  if (found == options.end()) throw std::runtime_error("missing " + name);
  return found->second;
}

int ReplaySql(const std::map<std::string, std::string>& options) {
  const std::vector<LoggedStatement> statements = ReadStatementLog(ReadFile(Required(options, "--log")));
  SqlReplayOptions replay;
  replay.connect = Required(options, "--connect");
  if (const auto file = options.find("--only"); file != options.end()) {
    replay.only.emplace();
    std::istringstream positions(ReadFile(file->second));
    for (std::size_t position; positions >> position;) replay.only->insert(position);
  }
  if (const auto group = options.find("--group"); group != options.end())
    replay.group = std::stoul(group->second);
  const SqlReplayResult result = ReplayStatements(statements, replay);
  if (const auto file = options.find("--changes"); file != options.end()) {
    std::ofstream out(file->second);
    for (const std::size_t position : result.changing) out << position << '\n';
  }
  std::cout << "{\"seconds\":" << result.seconds << ",\"statements\":" << result.statements
            << ",\"errors\":" << result.errors << ",\"changing\":" << result.changing.size() << "}\n";
  return 0;
}

int ReplayHttp(const std::map<std::string, std::string>& options) {
  HttpServer server;
  server.port = std::stoi(Required(options, "--port"));
  server.ca_file = Required(options, "--ca");
  server.password = Required(options, "--password");
  server.client_secret = Required(options, "--client-secret");
  const HttpReplayResult result =
      ReplayRequests(ReadRequestLog(ReadFile(Required(options, "--log"))), server);
  std::cout << "{\"seconds\":" << result.seconds << ",\"requests\":" << result.requests
            << ",\"answer_bytes\":" << result.answer_bytes << ",\"connections\":" << result.connections
            << "}\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "sql") return ReplaySql(Options(argc, argv));
    if (mode == "http") return ReplayHttp(Options(argc, argv));
    std::cerr << "usage: bench-replay sql|http --log FILE ... (see the source's first lines)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "bench-replay: " << error.what() << '\n';
    return 1;
  }
}
