/*
 * Reads one line of secret input: on a terminal it prompts on standard error and reads with echo
 * off, then restores the terminal settings; otherwise it reads the next line as is, apart from a
 * trailing carriage return.
 */
#include "secret_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace k27305::cli {
namespace {

// Switches the terminal's echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() {
    // When the settings cannot be read or changed, active_ stays false and the destructor leaves
    // the terminal alone.
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

std::optional<std::string> ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> ReadSecret(const std::string& prompt) {
  if (!::isatty(STDIN_FILENO)) return ReadLine();
  std::cerr << prompt << std::flush;
  std::optional<std::string> line;
  {
    EchoOff quiet;
    line = ReadLine();
  }
  std::cerr << "\n";
  return line;
}

}  // namespace k27305::cli
