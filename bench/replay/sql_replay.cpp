/*
 * Replays captured statements through ODBC with one connection per logged database and user. The
 * connections and the routines' argument modes are set up before the clock starts. Each distinct
 * SQL text is prepared once per connection: its $n markers become "?", and routine calls become
 * ODBC call escapes with output parameters. Text the server will not prepare is sent as text. The
 * timed loop binds the logged text parameters, counts refused statements, and records the
 * positions that changed rows. With a group size, it turns autocommit off and commits every N
 * statements per connection and at the end.
 */
#include "replay/sql_replay.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "capture/statement_kinds.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_handle.h"

namespace k27305::bench {
namespace {

// Each routine output is received as text of at most 4095 characters plus its terminator.
constexpr std::size_t kOutputBytes = 4096;

struct Prepared {
  OdbcHandle statement;
  bool direct = false;               // sent as text each time (transaction control)
  // For "... a = $2 and b = $1" the markers are {2, 1}, so the first "?" takes the logged second
  // parameter.
  std::vector<std::size_t> markers;  // the logged parameter ($n) of each "?"
  std::vector<SQLSMALLINT> types;    // the server's type of each "?"
  std::vector<bool> outputs;         // whether each "?" is an output of a routine
};

struct Target {
  OdbcConnection connection;
  std::size_t uncommitted = 0;
  std::unordered_map<std::string, std::unique_ptr<Prepared>> prepared;
  std::map<std::string, std::string>
      routine_modes;  // routine -> its argument modes ("iio..."; empty: all in)
};

// The driver sends a routine call "{call NAME(?,?)}" as "SELECT * FROM NAME($1,$2)", its outputs as NULLs.
std::optional<std::string> RoutineOf(const std::string& sql) {
  // Only a bare "SELECT * FROM name(...)" with nothing but comma-separated $n arguments and no
  // spaces counts as a routine call.
  static const std::regex call(R"(^SELECT \* FROM ([A-Za-z_][A-Za-z0-9_]*)\(((\$\d+)(,\$\d+)*)?\)$)");
  std::smatch match;
  if (!std::regex_match(sql, match, call)) return std::nullopt;
  return match[1].str();
}

std::string ArgumentModes(OdbcConnection& connection, const std::string& routine) {
  OdbcHandle query(SQL_HANDLE_STMT, connection.Handle());
  std::string sql =
      "select coalesce(p.proargmodes::text, '') from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
      "where n.nspname = current_schema() and p.proname = lower('" +
      routine + "')";
  CheckOdbc(SQLExecDirect(query.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), query, sql);
  char modes[256] = {};
  SQLLEN length = 0;
  if (OdbcSucceeded(SQLFetch(query.get())))
    SQLGetData(query.get(), 1, SQL_C_CHAR, modes, sizeof modes, &length);
  std::string letters;
  // The array text such as "{i,o}" is reduced to its letters, "io".
  for (const char c : std::string(modes)) {
    if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
  }
  return letters;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that contains what is not
  // replaced again.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

Prepared& PreparedFor(Target& target, const std::string& sql) {
  // Keyed by the exact SQL text; operator[] makes an empty slot on first use.
  std::unique_ptr<Prepared>& slot = target.prepared[sql];
  if (slot) return *slot;
  auto prepared = std::make_unique<Prepared>();
  prepared->statement = OdbcHandle(SQL_HANDLE_STMT, target.connection.Handle());
  prepared->direct = IsTransactionControl(sql);
  const std::optional<std::string> routine = RoutineOf(sql);
  if (!prepared->direct) {
    std::string text = WithQuestionMarks(sql, prepared->markers);
    if (routine) {
      // For example, "SELECT * FROM f($1,$2)" becomes "SELECT * FROM f(?,?)" and then "{call
      // f(?,?)}".
      text = "{call " + *routine + text.substr(text.find('('));
      // at() throws for a routine whose modes were not looked up; ReplayStatements looks them up
      // for every replayed routine call first.
      const std::string& modes = target.routine_modes.at(*routine);
      for (std::size_t i = 0; i < prepared->markers.size(); ++i)
        prepared->outputs.push_back(i < modes.size() && modes[i] == 'o');
      text += "}";
    }
    if (!OdbcSucceeded(
            SQLPrepare(prepared->statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
      // What the server cannot prepare (a utility statement) goes as text, as the import sent it.
      prepared->direct = true;
      // Without markers, Run sends the logged text with no bound parameters.
      prepared->markers.clear();
    }
  }
  if (!prepared->direct) {
    for (std::size_t i = 1; i <= prepared->markers.size(); ++i) {
      SQLSMALLINT type = SQL_VARCHAR;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      if (!OdbcSucceeded(SQLDescribeParam(prepared->statement.get(), static_cast<SQLUSMALLINT>(i), &type,
                                          &size, &digits, &nullable))) {
        // A parameter the driver cannot describe is bound as VARCHAR.
        type = SQL_VARCHAR;
      }
      prepared->types.push_back(type);
    }
    // Statements that are not routine calls get all-false outputs, so Run can index outputs for
    // every marker.
    prepared->outputs.resize(prepared->markers.size(), false);
  }
  slot = std::move(prepared);
  return *slot;
}

void DrainResults(SQLHSTMT statement) {
  do {
    SQLSMALLINT columns = 0;
    if (OdbcSucceeded(SQLNumResultCols(statement, &columns)) && columns > 0) {
      while (OdbcSucceeded(SQLFetch(statement))) {
      }
    }
  } while (OdbcSucceeded(SQLMoreResults(statement)));
  // Closing the cursor lets the same handle be executed again for the next logged statement.
  SQLFreeStmt(statement, SQL_CLOSE);
}

// Runs one statement; the number of rows it touched (-1 when unknown), or none when the server refused it.
std::optional<SQLLEN> Run(Prepared& prepared, const LoggedStatement& logged) {
  SQLHSTMT statement = prepared.statement.get();
  SQLRETURN ret;
  if (prepared.direct) {
    std::string text = logged.sql;
    ret = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  } else {
    std::vector<std::string> values(prepared.markers.size());
    std::vector<SQLLEN> indicators(prepared.markers.size());
    for (std::size_t i = 0; i < prepared.markers.size(); ++i) {
      if (prepared.outputs[i]) {
        values[i].assign(kOutputBytes, '\0');
        indicators[i] = 0;
        SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_OUTPUT, SQL_C_CHAR,
                         SQL_VARCHAR, kOutputBytes - 1, 0, values[i].data(),
                         static_cast<SQLLEN>(kOutputBytes), &indicators[i]);
        continue;
      }
      const std::size_t logged_index = prepared.markers[i] - 1;
      // A logged parameter that is missing or null is bound as SQL NULL.
      const bool present = logged_index < logged.parameters.size() && logged.parameters[logged_index];
      values[i] = present ? *logged.parameters[logged_index] : std::string();
      indicators[i] = present ? SQL_NTS : SQL_NULL_DATA;
      // The column size is at least 1 so an empty string still binds; the buffer length counts the
      // terminator.
      SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                       prepared.types[i], std::max<SQLULEN>(values[i].size(), 1), 0, values[i].data(),
                       static_cast<SQLLEN>(values[i].size() + 1), &indicators[i]);
    }
    ret = SQLExecute(statement);
  }
  // SQL_NO_DATA is not a refusal; it is reported as 0 rows touched.
  if (!OdbcSucceeded(ret) && ret != SQL_NO_DATA) {
    // With BENCH_REPLAY_ERRORS set, each refused statement's first 120 characters and its
    // diagnostic go to stderr on one line.
    if (std::getenv("BENCH_REPLAY_ERRORS") != nullptr) {
      std::string message = DiagnosticError(SQL_HANDLE_STMT, statement, "").what();
      std::replace(message.begin(), message.end(), '\n', ' ');
      std::cerr << logged.sql.substr(0, 120) << " => " << message << '\n';
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    return std::nullopt;
  }
  SQLLEN rows = -1;
  // A row count the driver cannot give stays -1.
  if (ret != SQL_NO_DATA && !OdbcSucceeded(SQLRowCount(statement, &rows))) rows = -1;
  DrainResults(statement);
  return ret == SQL_NO_DATA ? 0 : rows;
}

}  // namespace

std::string WithQuestionMarks(const std::string& sql, std::vector<std::size_t>& markers) {
  std::string text;
  bool quoted = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // Each apostrophe flips the quoted state, so a doubled '' inside a literal flips twice, and $n
    // inside literals is kept as text.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '$' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      std::size_t end = i + 1;
      while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
      markers.push_back(std::stoul(sql.substr(i + 1, end - i - 1)));
      text += '?';
      // i moves to the last digit so the loop's increment steps past the number.
      i = end - 1;
      continue;
    }
    text += c;
  }
  return text;
}

void SetAutocommit(Target& target, bool on) {
  SQLSetConnectAttr(
      target.connection.Handle(), SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
      0);
}

void Commit(Target& target) {
  SQLEndTran(SQL_HANDLE_DBC, target.connection.Handle(), SQL_COMMIT);
  target.uncommitted = 0;
}

SqlReplayResult ReplayStatements(const std::vector<LoggedStatement>& statements,
                                 const SqlReplayOptions& options) {
  const std::string& connect = options.connect;
  // A position is replayed unless it is left out of replays, or is transaction control while
  // grouping (the grouping makes its own commits), or is missing from --only.
  const auto replayed = [&](std::size_t position) {
    const std::string& sql = statements[position].sql;
    return !LeftOutOfReplays(sql) && !(options.group > 0 && IsTransactionControl(sql)) &&
           (!options.only || options.only->count(position) > 0);
  };
  std::map<std::pair<std::string, std::string>, Target> targets;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (!replayed(i)) continue;
    const auto key = std::pair{statements[i].database, statements[i].user};
    // Connections are opened once per database and user, before timing.
    if (targets.count(key) > 0) continue;
    Target& target = targets[key];
    target.connection.ConnectionString(
        Replaced(Replaced(connect, "{database}", key.first), "{user}", key.second));
    target.connection.Open();
    // With grouping, autocommit is turned off on each connection so Commit ends the transactions.
    if (options.group > 0) SetAutocommit(target, false);
  }

  // The argument modes of the routines, looked up before the clock starts: the import knew them.
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::optional<std::string> routine = replayed(i) ? RoutineOf(statements[i].sql) : std::nullopt;
    if (!routine) continue;
    Target& target = targets.at(std::pair{statements[i].database, statements[i].user});
    if (target.routine_modes.count(*routine) == 0) {
      target.routine_modes[*routine] = ArgumentModes(target.connection, *routine);
    }
  }

  SqlReplayResult result;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (!replayed(i)) continue;
    const LoggedStatement& logged = statements[i];
    Target& target = targets.at(std::pair{logged.database, logged.user});
    ++result.statements;
    const std::optional<SQLLEN> rows = Run(PreparedFor(target, logged.sql), logged);
    if (!rows) {
      ++result.errors;
    } else if (IsTransactionControl(logged.sql) || (MayChangeRows(logged.sql) && *rows != 0)) {
      result.changing.push_back(i);
    }
    // Refused statements count toward the group too, and the count is per connection.
    if (options.group > 0 && ++target.uncommitted >= options.group) Commit(target);
  }
  for (auto& [key, target] : targets) {
    // The last partial group of each connection is committed inside the timed span.
    if (options.group > 0) Commit(target);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace k27305::bench
