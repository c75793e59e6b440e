/*
 * Reads a server log written with the benchmark's "<session|database|user> " line prefix into
 * LoggedStatement records. ReadEntries first regroups raw lines into messages by joining tab-led
 * continuation lines onto the message before them. ReadStatementLog then keeps simple-statement
 * and execute messages as statements. It attaches each parameters detail to the statement logged
 * just before it, using ReadParameters to unquote the values. A detail therefore has to follow its
 * execute message in the log.
 */
#include "capture/statement_log.h"

namespace k27305::bench {
namespace {

constexpr std::string_view kStatement = "LOG:  statement: ";
constexpr std::string_view kExecute = "LOG:  execute ";
constexpr std::string_view kParameters = "DETAIL:  parameters: ";

// One message of the log: its prefix fields and its text, continuation lines (which the server starts with a
// tab) joined back with line breaks.
struct Entry {
  // The prefix points into the caller's log text, so an Entry must not outlive that text.
  std::string_view prefix;
  std::string text;
};

std::vector<Entry> ReadEntries(std::string_view log) {
  std::vector<Entry> entries;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    const std::string_view line = log.substr(0, end);
    log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
    if (!line.empty() && line.front() == '\t') {
      // A continuation line with no message before it is dropped.
      if (!entries.empty()) entries.back().text.append("\n").append(line.substr(1));
      continue;
    }
    const std::size_t close = line.find("> ");
    // Lines not shaped "<prefix> text" are skipped; the first "> " ends the prefix.
    if (line.empty() || line.front() != '<' || close == std::string_view::npos) continue;
    // For "<12ab|demo|app> LOG:  statement: BEGIN" the prefix is "12ab|demo|app" and the text
    // starts at "LOG:".
    entries.push_back(Entry{line.substr(1, close - 1), std::string(line.substr(close + 2))});
  }
  return entries;
}

bool StartsWith(std::string_view text, std::string_view start) {
  // substr clamps to the text's length, so a text shorter than start simply compares unequal.
  return text.substr(0, start.size()) == start;
}

}  // namespace

// Parses "$n = value" pairs left to right and stops at the first item that does not start with '$'
// or whose value is neither NULL nor quoted, returning the values read so far. Inside quotes a
// doubled quote stands for one, so "$1 = 'it''s', $2 = NULL" gives {"it's", nullopt}.
std::vector<std::optional<std::string>> ReadParameters(std::string_view detail) {
  std::vector<std::optional<std::string>> values;
  std::size_t at = 0;
  while (at < detail.size()) {
    const std::size_t equals = detail.find(" = ", at);
    if (detail[at] != '$' || equals == std::string_view::npos) break;
    at = equals + 3;
    if (detail.substr(at, 4) == "NULL") {
      values.emplace_back(std::nullopt);
      at += 4;
    } else if (at < detail.size() && detail[at] == '\'') {
      std::string value;
      for (++at; at < detail.size(); ++at) {
        if (detail[at] != '\'') {
          value += detail[at];
        } else if (at + 1 < detail.size() && detail[at + 1] == '\'') {
          value += '\'';
          ++at;
        } else {
          break;
        }
      }
      // Steps past the closing quote; an unterminated value ends beyond the size, which stops the
      // loop.
      ++at;
      values.emplace_back(std::move(value));
    } else {
      break;
    }
    if (detail.substr(at, 2) == ", ") at += 2;
  }
  return values;
}

std::vector<LoggedStatement> ReadStatementLog(std::string_view log) {
  std::vector<LoggedStatement> statements;
  for (Entry& entry : ReadEntries(log)) {
    const std::string_view text = entry.text;
    std::string sql;
    if (StartsWith(text, kStatement)) {
      sql = text.substr(kStatement.size());
    } else if (StartsWith(text, kExecute)) {
      // Execute messages read "execute <name>: <sql>", so the SQL starts after the first ": "
      // following the name.
      const std::size_t colon = text.find(": ", kExecute.size());
      if (colon == std::string_view::npos) continue;
      sql = text.substr(colon + 2);
    } else if (StartsWith(text, kParameters)) {
      // A detail with no statement before it is ignored; otherwise it replaces the latest
      // statement's parameters.
      if (!statements.empty()) statements.back().parameters = ReadParameters(text.substr(kParameters.size()));
      continue;
    } else {
      continue;
    }
    const std::string_view prefix = entry.prefix;
    const std::size_t first = prefix.find('|');
    // The prefix is split at its first two '|' characters into session, database and user.
    const std::size_t second = prefix.find('|', first + 1);
    LoggedStatement statement;
    statement.session = std::string(prefix.substr(0, first));
    statement.database = std::string(prefix.substr(first + 1, second - first - 1));
    statement.user = std::string(prefix.substr(second + 1));
    statement.sql = std::move(sql);
    statements.push_back(std::move(statement));
  }
  return statements;
}

}  // namespace k27305::bench
