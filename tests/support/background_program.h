#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace k27305::testing {

// A program started in the background, for programs that run until they are told to stop (the service).
// The destructor kills it if it still runs.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(const ProgramRun& run);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  void Signal(int signal_number) const;
  // Checks `condition` until it holds (true), or until the program ended or `limit` passed (false). The
  // limit only guards against a hang; tests wait for what the program does, not for time.
  bool WaitUntil(const std::function<bool()>& condition,
                 std::chrono::seconds limit = std::chrono::seconds(180));
  // Waits for the end (killing the program after `limit`) and collects its exit code and output.
  ProgramResult Wait(std::chrono::seconds limit = std::chrono::seconds(180));
  bool Running();

 private:
  bool Reap(bool block);

  std::unique_ptr<TempFolder> io_;
  int pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace k27305::testing
