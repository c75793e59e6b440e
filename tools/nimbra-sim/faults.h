#pragma once
// Faults injected into answers, chosen by path prefix; changeable while the server runs.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbra_sim {

struct FaultDecision {
  int status = 0;   // answer this status instead of the real answer
  int slow_ms = 0;  // wait this long before answering
  std::string redirect_to;  // answer 307 with this Location instead of the real answer
  bool drop = false, malformed = false, truncated = false;
  bool AltersBody() const { return malformed || truncated; }
};

class Faults {
 public:
  // One rule in option form without the dashes: "fail-status /odata=500", "fail-status /api/v4=401*1",
  // "slow-ms /odata=200", "drop /odata/v1.0/Locations", "malformed P" or "malformed P*N", "truncated P",
  // "redirect /connect/token=https://elsewhere/path", "fail-first-data-401", "clear". Throws
  // std::invalid_argument naming the bad rule.
  void Apply(std::string_view rule);
  FaultDecision Decide(std::string_view path, bool data_request);

 private:
  struct StatusRule {
    std::string prefix;
    int status;
    int remaining;  // -1: every time
  };
  struct CountedRule {
    std::string prefix;
    int remaining;  // -1: every time
  };
  struct SlowRule {
    std::string prefix;
    int ms;
  };
  std::mutex mutex_;
  std::vector<StatusRule> status_;
  std::vector<SlowRule> slow_;
  std::vector<std::string> drop_, truncated_;
  std::vector<std::pair<std::string, std::string>> redirects_;  // path prefix, Location
  std::vector<CountedRule> malformed_;
  bool first_data_401_ = false;
};

}  // namespace nimbra_sim
