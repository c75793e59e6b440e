#pragma once
// A stand-in for systemctl, placed first on PATH for a test: it records its arguments and answers as systemd
// would for the state a test writes beside it.

#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace k27305::testing {

class SystemctlStub {
 public:
  SystemctlStub();
  ~SystemctlStub();  // puts PATH back
  SystemctlStub(const SystemctlStub&) = delete;
  SystemctlStub& operator=(const SystemctlStub&) = delete;

  // "active", "inactive", "failed", "activating", "deactivating", "reloading", "frozen", any other
  // ActiveState, "no-systemd" (every call fails as on a machine not booted with systemd) or "hang" (never
  // answers).
  void State(const std::string& state) const;
  std::string State() const;
  // How actions (start, stop, freeze, thaw) are refused: "access-denied", "auth" (polkit asking for a
  // password), "show-denied" (even status queries are refused) or "" (accepted).
  void Refuse(const std::string& how) const;
  // The one unit the stub knows (default "k27305.service"); any other is "not found".
  void Known(const std::string& unit) const;
  void CanFreeze(bool can) const;

  // One entry per call: the arguments joined by " ", each in brackets, e.g. "[--no-pager] [show] ...".
  std::vector<std::string> Calls() const;
  void ClearCalls() const;

  const std::string& Folder() const { return folder_.Path(); }
  // PATH with the stub first.
  const std::string& Path() const { return path_; }

 private:
  TempFolder folder_{"k27305-systemctl-stub"};
  std::optional<std::string> old_path_;
  std::string path_;
};

}  // namespace k27305::testing
