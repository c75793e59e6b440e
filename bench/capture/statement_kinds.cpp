/*
 * Sorts SQL text into named kinds by matching the lower-cased statement against an ordered list of
 * regular expressions, which is built once and shared by every function here. StatementKind
 * returns the first kind whose pattern is found, or "other". StatementKinds lists the same names
 * in pattern order with "other" last, so reports and classification use one vocabulary. The
 * remaining predicates are narrower tests on the same lower-cased text.
 */
#include "capture/statement_kinds.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace k27305::bench {
namespace {

// Passing each byte through unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

struct KindPattern {
  const char* kind;
  std::regex pattern;
};

// First match wins; the texts are lower-cased.
const std::vector<KindPattern>& Patterns() {
  // The lambda fills a function-local static, so the regexes are compiled once, on first use, with
  // thread-safe initialization.
  static const std::vector<KindPattern> patterns = [] {
    const auto re = [](const char* text) { return std::regex(text, std::regex::optimize); };
    return std::vector<KindPattern>{
        {"connection_setup", re(R"(^set datestyle|^select oid, typbasetype from pg_type)")},
        {"driver_housekeeping", re(R"(^set statement_timeout|^select n\.nspname, c\.relname|^deallocate )")},
        {"transaction", re(R"(^(begin|commit|rollback|savepoint|release)\b)")},
        {"connection_check", re(R"(from approvalini)")},
        {"server_clock", re(R"(getdate\(\)|sysdate from dual|getservertime)")},
        {"value_seek", re(R"(seekddatevarid|seekfdd|seeknextdd)")},
        {"comment_write", re(R"(writetbl_c|writedd._c)")},
        {"value_write", re(R"(writedtbl|writedd.\()")},
        {"audit_trail_update", re(R"(^update data(tbl|dd.)_at )")},
        {"audit_update", re(R"(^update data(tbl|dd.) set audittimestamp)")},
        {"audit_select", re(R"(^select audittimestamp from data)")},
        {"value_read", re(R"(^select .* from data(tbl|dd.) where)")},
        {"additional_info", re(R"(data(tbl|dd.)_i\b)")},
        {"bench_update", re(R"(^(update|insert into) ql_)")},
        {"bench_lookup", re(R"(\bql_|samplenum)")},
        {"logbook", re(R"(logbook)")},
    };
  }();
  return patterns;
}

}  // namespace

const std::vector<std::string>& StatementKinds() {
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> names;
    // "other" goes last, matching StatementKind's fallback when no pattern matches.
    for (const KindPattern& p : Patterns()) names.emplace_back(p.kind);
    names.emplace_back("other");
    return names;
  }();
  return kinds;
}

std::string_view StatementKind(std::string_view sql) {
  const std::string lower = Lower(sql);
  for (const KindPattern& p : Patterns()) {
    // Patterns without ^ match anywhere in the text, so order decides overlaps: "select x from
    // datatbl where samplenum = 1" is value_read, not bench_lookup, because value_read is tried
    // first.
    if (std::regex_search(lower, p.pattern)) return p.kind;
  }
  return "other";
}

bool LeftOutOfReplays(std::string_view sql) {
  const std::string lower = Lower(sql);
  // "deallocate " is already classed as driver_housekeeping by StatementKind, so a separate prefix
  // test (rfind at position 0) is needed to leave it out as well.
  return StatementKind(lower) == "connection_setup" || lower.rfind("deallocate ", 0) == 0;
}

bool IsTransactionControl(std::string_view sql) { return StatementKind(sql) == "transaction"; }

bool MayChangeRows(std::string_view sql) {
  // Matches plain INSERT, UPDATE and DELETE, plus "select * from" calls of routines whose names
  // start with write, delete or set, such as "select * from writedtbl(...)".
  static const std::regex writes(R"(^(insert|update|delete)\b|^select \* from (write|delete|set)\w*\()",
                                 std::regex::optimize);
  // Every alternative is anchored with ^, so text with leading spaces matches none of them.
  return std::regex_search(Lower(sql), writes);
}

}  // namespace k27305::bench
