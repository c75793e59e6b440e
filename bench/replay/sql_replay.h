#pragma once
// Replays logged statements through the ODBC driver as prepared statements with bound parameters, on one
// connection per database and user, in the logged order.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/statement_log.h"

namespace k27305::bench {

struct SqlReplayResult {
  double seconds = 0;          // from the first statement to the end of the last, connections already open
  std::size_t statements = 0;  // statements replayed
  std::size_t errors = 0;      // statements the server refused
  std::vector<std::size_t>
      changing;  // positions of the statements that changed rows, transaction control included
};

struct SqlReplayOptions {
  // `connect` is an ODBC connection string in which "{database}" and "{user}" stand for a statement's own.
  std::string connect;
  // Replays only the statements at these positions.
  std::optional<std::set<std::size_t>> only;
  // Commits every `group` statements of a connection instead of each one (the logged transaction control is
  // then left out); 0 keeps the logged commits.
  std::size_t group = 0;
};

// What LeftOutOfReplays names is always left out.
SqlReplayResult ReplayStatements(const std::vector<LoggedStatement>& statements,
                                 const SqlReplayOptions& options);

// The text with each "$n" marker outside quotes replaced by "?", and the n of each marker in order.
std::string WithQuestionMarks(const std::string& sql, std::vector<std::size_t>& markers);

}  // namespace k27305::bench
