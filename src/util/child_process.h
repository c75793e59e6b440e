#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace k27305 {

// How a program started by RunChildProcess ended.
struct ChildProcessResult {
  bool started = false;  // false: the program could not be started (start_error says why)
  std::string start_error;
  bool timed_out = false;  // the time limit passed; the program (and its process group) was killed
  int exit_code = -1;      // when it exited by itself
  int term_signal = 0;     // when a signal ended it
  std::string out;         // standard output, at most kMaxChildOutput bytes
  std::string err;         // standard error, the same

  bool Succeeded() const { return started && !timed_out && term_signal == 0 && exit_code == 0; }
};

inline constexpr std::size_t kMaxChildOutput = 1 << 20;

struct ChildProcessOptions {
  std::chrono::milliseconds timeout{10000};
  // Environment changes for the child: a value sets the variable, nothing removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
};

// Runs a program by argument vector, without a shell: argv[0] is the program, searched on PATH when it holds
// no
// "/". Standard input is /dev/null; output and error are collected. The child runs in a process group of its
// own, with default signal dispositions and no blocked signals, and is killed with its group when the time
// limit passes, so the call never waits longer than the limit. Never throws.
ChildProcessResult RunChildProcess(const std::vector<std::string>& argv,
                                   const ChildProcessOptions& options = {});

}  // namespace k27305
