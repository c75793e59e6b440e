/*
 * Puts a shell script named systemctl in a temporary folder at the front of PATH, so that programs
 * run from this process find it instead of the real one. The script appends each call's arguments
 * to the file "calls" and answers from the files "state", "refuse", "known" and "canfreeze", which
 * the setters write; start, stop, freeze and thaw rewrite "state" themselves, so a test can see
 * what a command changed. The destructor puts PATH back.
 */
#include "support/systemctl_stub.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

namespace k27305::testing {
namespace {

// Each call is logged as bracketed arguments, e.g. "[--no-pager] [stop] [k27305.service]"; the
// first non-option argument is the verb, the last later one the unit. State "no-systemd" fails
// every call with exit 1 and "hang" makes it sleep 60 seconds. For show, an unknown unit gets
// not-found properties with exit 0; other verbs on it exit 5. Start only reaches "activating" and
// stop "deactivating", so a test sets the settled state itself.
constexpr char kScript[] = R"STUB(#!/bin/sh
# Stand-in for systemctl: records its arguments, answers from the files beside it.
here=$(dirname "$0")
line=""
for arg in "$@"; do line="$line${line:+ }[$arg]"; done
printf '%s\n' "$line" >> "$here/calls"
state=$(cat "$here/state" 2>/dev/null)
refuse=$(cat "$here/refuse" 2>/dev/null)
known=$(cat "$here/known" 2>/dev/null)
canfreeze=$(cat "$here/canfreeze" 2>/dev/null)
verb=""
unit=""
for arg in "$@"; do
  case "$arg" in
    -*) ;;
    *) if [ -z "$verb" ]; then verb=$arg; else unit=$arg; fi ;;
  esac
done
case "$state" in
  no-systemd)
    echo "System has not been booted with systemd as init system (PID 1). Can't operate." >&2
    echo "Failed to connect to bus: Host is down" >&2
    exit 1 ;;
  hang) exec sleep 60 ;;
esac
if [ "$verb" = show ]; then
  if [ "$refuse" = show-denied ]; then
    echo "Failed to get properties: Access denied" >&2
    exit 1
  fi
  if [ "$unit" != "$known" ]; then
    printf 'Id=%s\nLoadState=not-found\nActiveState=inactive\nSubState=dead\nFreezerState=running\nCanFreeze=no\nResult=success\n' "$unit"
    exit 0
  fi
  freezer=running
  result=success
  case "$state" in
    active) active=active; sub=running ;;
    inactive) active=inactive; sub=dead ;;
    failed) active=failed; sub=failed; result=exit-code ;;
    activating) active=activating; sub=start ;;
    deactivating) active=deactivating; sub=stop-sigterm ;;
    reloading) active=reloading; sub=reload ;;
    frozen) active=active; sub=running; freezer=frozen ;;
    *) active=$state; sub=unknown ;;
  esac
  printf 'Type=simple\nResult=%s\nId=%s\nLoadState=%s\nActiveState=%s\nFreezerState=%s\nSubState=%s\nCanFreeze=%s\n' \
    "$result" "$unit" loaded "$active" "$freezer" "$sub" "$canfreeze"
  exit 0
fi
if [ "$unit" != "$known" ]; then
  echo "Failed to $verb $unit: Unit $unit not found." >&2
  exit 5
fi
case "$refuse" in
  access-denied)
    echo "Failed to $verb $unit: Access denied" >&2
    echo "See system logs and 'systemctl status $unit' for details." >&2
    exit 1 ;;
  auth)
    echo "Failed to $verb $unit: Interactive authentication required." >&2
    echo "See system logs and 'systemctl status $unit' for details." >&2
    exit 1 ;;
esac
case "$verb" in
  start) echo activating > "$here/state" ;;
  stop) echo deactivating > "$here/state" ;;
  freeze) echo frozen > "$here/state" ;;
  thaw) echo active > "$here/state" ;;
  *) echo "Unknown command verb $verb." >&2; exit 1 ;;
esac
exit 0
)STUB";

}  // namespace

SystemctlStub::SystemctlStub() {
  WriteWholeFile(folder_.File("systemctl"), kScript);
  ::chmod(folder_.File("systemctl").c_str(), 0755);
  State("inactive");
  Refuse("");
  Known("k27305.service");
  CanFreeze(true);
  WriteWholeFile(folder_.File("calls"), "");
  if (const char* old = std::getenv("PATH")) old_path_ = old;
  // When PATH is unset, "/usr/bin:/bin" follows the stub folder.
  path_ = folder_.Path() + ":" + old_path_.value_or("/usr/bin:/bin");
  ::setenv("PATH", path_.c_str(), 1);
}

SystemctlStub::~SystemctlStub() {
  // PATH is restored to its old value, or removed when there was none.
  if (old_path_) {
    ::setenv("PATH", old_path_->c_str(), 1);
  } else {
    ::unsetenv("PATH");
  }
}

void SystemctlStub::State(const std::string& state) const {
  WriteWholeFile(folder_.File("state"), state + "\n");
}

// Drops the trailing newlines the setters and the script write, e.g. "activating\n" gives
// "activating".
std::string SystemctlStub::State() const {
  std::string state = ReadWholeFile(folder_.File("state"));
  while (!state.empty() && state.back() == '\n') state.pop_back();
  return state;
}

// An empty `how` writes a lone newline, which the script's command substitution strips, so no
// refusal applies.
void SystemctlStub::Refuse(const std::string& how) const {
  WriteWholeFile(folder_.File("refuse"), how + "\n");
}
void SystemctlStub::Known(const std::string& unit) const {
  WriteWholeFile(folder_.File("known"), unit + "\n");
}
void SystemctlStub::CanFreeze(bool can) const {
  WriteWholeFile(folder_.File("canfreeze"), can ? "yes\n" : "no\n");
}

std::vector<std::string> SystemctlStub::Calls() const {
  std::vector<std::string> calls;
  const std::string text = ReadWholeFile(folder_.File("calls"));
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    calls.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return calls;
}

void SystemctlStub::ClearCalls() const { WriteWholeFile(folder_.File("calls"), ""); }

}  // namespace k27305::testing
