#pragma once
// The statements that the database stand-in logged with log_statement = all and the benchmark's line prefix.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k27305::bench {

// The line prefix the benchmark sets on the stand-in server: session, database and user of every line.
inline constexpr std::string_view kLogLinePrefix = "<%c|%d|%u> ";

struct LoggedStatement {
  std::string session;
  std::string database;
  std::string user;
  std::string sql;                                     // as the server received it, with its "$n" markers
  std::vector<std::optional<std::string>> parameters;  // $1, $2, ... as text; none for NULL
};

// Every statement in a piece of the server's log, in the order the server logged them; lines of other kinds
// (errors, checkpoints) are passed over.
std::vector<LoggedStatement> ReadStatementLog(std::string_view log);

// The values of a "parameters: $1 = '...', $2 = NULL" detail.
std::vector<std::optional<std::string>> ReadParameters(std::string_view detail);

}  // namespace k27305::bench
