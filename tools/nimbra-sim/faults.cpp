/*
 * Parses fault rules into per-kind lists and works out, for one request path, which faults to
 * inject. Apply turns one text rule into an entry in one of the lists, or empties them all, and
 * Decide walks those lists for a path, taking one use from counted rules as it goes. Both hold the
 * same mutex, so rules can change from one thread while requests are decided on others. Matching
 * is a plain string prefix test, so a rule for "/odata" also hits "/odata/v1.0/Locations".
 */
#include "faults.h"

#include <charconv>
#include <stdexcept>

namespace nimbra_sim {
namespace {

// The whole text must be a decimal number. Trailing text such as "500x", a leading sign and
// overflow all throw, and the message names the rule the number came from.
int ToInt(std::string_view text, std::string_view rule) {
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0)
    throw std::invalid_argument("bad number '" + std::string(text) + "' in fault rule '" + std::string(rule) + "'");
  return v;
}

// Exact byte comparison. substr clamps to the path's length, so a prefix longer than the path
// simply fails to match.
bool Starts(std::string_view path, const std::string& prefix) { return path.substr(0, prefix.size()) == prefix; }

bool AnyPrefix(std::string_view path, const std::vector<std::string>& prefixes) {
  for (const std::string& p : prefixes)
    if (Starts(path, p)) return true;
  return false;
}

// The first rule for `path` that still applies, with one use taken from it; null when none does.
template <typename Rule>
const Rule* TakeRule(std::string_view path, std::vector<Rule>& rules) {
  for (Rule& rule : rules) {
    // A remaining count of 0 marks a spent rule, which is skipped so that a later rule for the
    // same prefix can apply. A count of -1 is never decremented, so that rule matches every time.
    // For example, "401*1" matches once and then drops to 0.
    if (rule.remaining != 0 && Starts(path, rule.prefix)) {
      if (rule.remaining > 0) --rule.remaining;
      return &rule;
    }
  }
  return nullptr;
}

}  // namespace

// Leading blanks and trailing blanks or CR are stripped, so a line from a CRLF request body parses
// the same as option text.
void Faults::Apply(std::string_view rule) {
  while (!rule.empty() && (rule.back() == '\r' || rule.back() == ' ')) rule.remove_suffix(1);
  while (!rule.empty() && rule.front() == ' ') rule.remove_prefix(1);
  if (rule.empty()) return;
  const size_t blank = rule.find(' ');
  const std::string_view name = rule.substr(0, blank);
  const std::string_view arg = blank == std::string_view::npos ? std::string_view() : rule.substr(blank + 1);
  // Everything below reads or changes the lists, so it runs under the same lock that Decide takes.
  std::lock_guard lock(mutex_);
  if (name == "clear") {
    status_.clear();
    slow_.clear();
    drop_.clear();
    malformed_.clear();
    truncated_.clear();
    redirects_.clear();
    first_data_401_ = false;
    return;
  }
  if (name == "fail-first-data-401") {
    first_data_401_ = true;
    return;
  }
  // "clear" and "fail-first-data-401" were handled above and take no argument; every other rule
  // needs a path.
  if (arg.empty() || arg.front() != '/')
    throw std::invalid_argument("fault rule '" + std::string(rule) + "' needs a path starting with /");
  if (name == "fail-status" || name == "slow-ms") {
    // The last "=" splits the argument, so the path prefix may itself contain "=" while the number
    // cannot.
    const size_t eq = arg.rfind('=');
    if (eq == std::string_view::npos)
      throw std::invalid_argument("fault rule '" + std::string(rule) + "' needs PATH=NUMBER");
    std::string prefix(arg.substr(0, eq));
    std::string_view value = arg.substr(eq + 1);
    if (name == "slow-ms") {
      slow_.push_back({prefix, ToInt(value, rule)});
      return;
    }
    // A count of -1 means unlimited. For example, "500*2" gives status 500 with 2 uses.
    int remaining = -1;
    if (size_t star = value.find('*'); star != std::string_view::npos) {
      remaining = ToInt(value.substr(star + 1), rule);
      value = value.substr(0, star);
    }
    // Checked after the "*N" part is cut off, so "500*x" fails on the count before the status is
    // read.
    const int status = ToInt(value, rule);
    if (status < 100 || status > 599)
      throw std::invalid_argument("status out of range in fault rule '" + std::string(rule) + "'");
    status_.push_back({prefix, status, remaining});
  } else if (name == "drop") {
    drop_.emplace_back(arg);
  } else if (name == "malformed") {
    const size_t star = arg.find('*');
    // Without "*N" the rule applies every time. "/odata*3" gives prefix "/odata" with 3 uses, and
    // substr with npos keeps the whole argument when there is no star.
    const int remaining = star == std::string_view::npos ? -1 : ToInt(arg.substr(star + 1), rule);
    malformed_.push_back({std::string(arg.substr(0, star)), remaining});
  } else if (name == "truncated") {
    truncated_.emplace_back(arg);
  } else if (name == "redirect") {
    // The first "=" ends the path: a Location may hold more of them.
    const size_t eq = arg.find('=');
    if (eq == std::string_view::npos || eq + 1 == arg.size())
      throw std::invalid_argument("fault rule '" + std::string(rule) + "' needs PATH=LOCATION");
    redirects_.emplace_back(std::string(arg.substr(0, eq)), std::string(arg.substr(eq + 1)));
  } else {
    throw std::invalid_argument("unknown fault rule '" + std::string(rule) + "'");
  }
}

FaultDecision Faults::Decide(std::string_view path, bool data_request) {
  std::lock_guard lock(mutex_);
  FaultDecision d;
  // Each matching slow rule overwrites the previous one, so the last added match sets the delay.
  for (const SlowRule& s : slow_)
    if (Starts(path, s.prefix)) d.slow_ms = s.ms;
  d.drop = AnyPrefix(path, drop_);
  // A use is taken here even when a status or redirect decided for the same request also applies.
  d.malformed = TakeRule(path, malformed_) != nullptr;
  d.truncated = AnyPrefix(path, truncated_);
  // As with slow rules, the last matching redirect wins.
  for (const auto& [prefix, location] : redirects_)
    if (Starts(path, prefix)) d.redirect_to = location;
  // The first status rule still in force wins. Later rules for the same prefix wait until it is
  // spent.
  if (const StatusRule* rule = TakeRule(path, status_)) d.status = rule->status;
  // The one-shot 401 fires only on a data request that no status rule already answered, and is
  // cleared once it fires.
  if (d.status == 0 && data_request && first_data_401_) {
    d.status = 401;
    first_data_401_ = false;
  }
  return d;
}

}  // namespace nimbra_sim
