/*
 * Starts the nimbra-sim executable as a child process on port 0, with its certificates, request
 * log and upload folder in a temporary folder, and learns its port and CA file from the first line
 * it prints, "LISTEN <port> <ca file>", read through a pipe. Options from the test come after the
 * defaults, and the same option names are looked up in them so that the accessors report the hosts
 * and paths given there. The destructor sends SIGTERM and reaps the child.
 */
#include <sys/prctl.h>
#include "support/nimbra_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace k27305::testing {
namespace {

// Reads one line from fd; empty when the child closed its output first.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // A guard against a hung start, not a timing assumption: generating a big tenant may take a while.
    if (poll(&p, 1, 120000) <= 0) return line;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0 || c == '\n') return line;
    line += c;
  }
}

// The value after the last occurrence of `name`, e.g. {"--days", "3", "--days", "5"} gives "5" for
// "--days"; a name in the last position has no value and is ignored.
std::string ValueOf(const std::vector<std::string>& args, const std::string& name, const std::string& fallback) {
  std::string value = fallback;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) value = args[i + 1];
  return value;
}

}  // namespace

NimbraSim::NimbraSim(NimbraSimOptions options) : folder_(std::make_unique<TempFolder>("nimbra-sim")) {
  shared_host_ = ValueOf(options.args, "--shared-host", shared_host_);
  tenant_host_ = ValueOf(options.args, "--tenant-host", tenant_host_);
  request_log_ = ValueOf(options.args, "--request-log", folder_->File("requests.log"));
  upload_dir_ = ValueOf(options.args, "--upload-dir", folder_->File("uploads"));
  const std::string binary = K27305_BINARY_DIR "/tools/nimbra-sim/nimbra-sim";
  std::vector<std::string> args = {binary,        "--port",        "0",          "--cert-dir",
                                   folder_->Path(), "--request-log", request_log_, "--upload-dir",
                                   upload_dir_};
  args.insert(args.end(), options.args.begin(), options.args.end());

  int out[2];
  // O_CLOEXEC closes both ends in the executed program; the copy that dup2 makes on standard
  // output does not carry the flag, so only that one stays open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("nimbra-sim: cannot create a pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("nimbra-sim: cannot fork");
  if (pid_ == 0) {
    // The simulator ends with the test process, even when that one crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the copied atexit handlers and stdio buffers, and
    // the parent then reads an empty line and throws.
    _exit(127);
  }
  // Without closing the parent's write end, the read would not see end of file when the child
  // exits without printing.
  close(out[1]);
  const std::string line = ReadLine(out[0]);
  close(out[0]);
  std::istringstream words(line);
  std::string tag;
  words >> tag >> port_ >> ca_file_;
  // A short or unparsable line leaves port_ at 0 or ca_file_ empty, so such a start is refused and
  // the child is killed and reaped.
  if (tag != "LISTEN" || port_ <= 0 || ca_file_.empty()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("nimbra-sim did not start (" + binary + "); it printed '" + line + "'");
  }
}

NimbraSim::~NimbraSim() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string NimbraSim::ConnectTo() const { return "::127.0.0.1:" + std::to_string(port_); }
std::string NimbraSim::BaseUrl() const { return "https://" + tenant_host_ + "-" + shared_host_; }
std::string NimbraSim::ServiceUrl(const std::string& prefix) const {
  return "https://" + prefix + "-" + shared_host_;
}
std::string NimbraSim::UploadDir() const { return upload_dir_; }

std::vector<std::string> NimbraSim::RequestLog() const {
  std::vector<std::string> lines;
  std::ifstream in(request_log_);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace k27305::testing
