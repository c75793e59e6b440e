/*
 * Runs a program as a child process and captures its standard output and error. RunChildProcess
 * creates two pipes, sets up the child's handles, process group and signals through SpawnSetup,
 * and builds its environment with ChildEnvironment. It then polls the pipes and reaps the child
 * until both are done or the deadline passes, at which point the child's process group is killed.
 * Fd closes every descriptor on each early return.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "util/child_process.h"

extern char** environ;

namespace k27305 {
namespace {

// Owns one descriptor, -1 meaning none, and closes it on destruction or reset; copying is deleted
// so a descriptor is closed only once.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

bool MakePipe(Pipe& pipe) {
  int fds[2];
  // O_CLOEXEC keeps these ends out of the child, except where the dup2 actions copy them onto
  // descriptors 1 and 2.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  return true;
}

// The child's environment: this process's, with the requested changes.
std::vector<std::string> ChildEnvironment(const ChildProcessOptions& options) {
  std::map<std::string, std::string> variables;
  std::vector<std::string> order;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = text.substr(0, equals);
    if (variables.emplace(name, text.substr(equals + 1)).second) order.push_back(name);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      // A new name goes to the end of the order; an entry with no value removes the variable, and
      // its name left in order is skipped below.
      if (variables.insert_or_assign(name, *value).second) order.push_back(name);
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> result;
  for (const std::string& name : order) {
    const auto found = variables.find(name);
    if (found != variables.end()) result.push_back(name + "=" + found->second);
  }
  return result;
}

// The pointers point into texts, which must outlive the spawn call; the final null ends the list
// as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    // Both inits are attempted, and ok_ holds only if both succeeded.
    ok_ = posix_spawnattr_init(&attr_) == 0 && ok_;
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool Prepare(int out_fd, int err_fd) {
    if (!ok_) return false;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all_default;
    sigfillset(&all_default);
    sigdelset(&all_default, SIGKILL);
    sigdelset(&all_default, SIGSTOP);
    // The child gets /dev/null as input, the write ends as output and error, and its own process
    // group. Its signal mask is emptied and every changeable signal is reset to default; SIGKILL
    // and SIGSTOP are left out because they cannot be changed.
    return posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, out_fd, 1) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, err_fd, 2) == 0 &&
           posix_spawnattr_setflags(
               &attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
           posix_spawnattr_setpgroup(&attr_, 0) == 0 && posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attr_, &all_default) == 0;
  }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  bool ok_ = false;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

void Append(std::string& sink, const char* data, std::size_t size) {
  // Output beyond kMaxChildOutput is still read from the pipe but dropped, so the child never
  // blocks on a full pipe.
  const std::size_t room = kMaxChildOutput > sink.size() ? kMaxChildOutput - sink.size() : 0;
  sink.append(data, std::min(room, size));
}

}  // namespace

ChildProcessResult RunChildProcess(const std::vector<std::string>& argv, const ChildProcessOptions& options) {
  ChildProcessResult result;
  if (argv.empty() || argv.front().empty()) {
    result.start_error = "no program to run";
    return result;
  }
  Pipe out;
  Pipe err;
  if (!MakePipe(out) || !MakePipe(err)) {
    result.start_error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return result;
  }
  SpawnSetup setup;
  if (!setup.Prepare(out.write.get(), err.write.get())) {
    result.start_error = "cannot prepare the program's start";
    return result;
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> env_pointers = Pointers(env);

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  pid_t pid = -1;
  // A name without "/" is looked up in PATH by posix_spawnp; otherwise the name is used as a path.
  const int spawned = argv.front().find('/') == std::string::npos
                          ? posix_spawnp(&pid, args.front().c_str(), setup.actions(), setup.attr(),
                                         arg_pointers.data(), env_pointers.data())
                          : posix_spawn(&pid, args.front().c_str(), setup.actions(), setup.attr(),
                                        arg_pointers.data(), env_pointers.data());
  if (spawned != 0) {
    result.start_error = "cannot start '" + argv.front() + "': " + std::strerror(spawned);
    return result;
  }
  result.started = true;
  // The parent's write ends are closed so the pipes reach end of file once the child and its
  // descendants close theirs.
  out.write.reset();
  err.write.reset();

  // Read both outputs until the program ended and they closed, or the time is up. A program that ended while
  // something it started still holds the outputs open is not waited for.
  pollfd fds[2] = {{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  int status = 0;
  bool ended = false;
  char buffer[4096];
  while (!ended || open_count > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = !ended;
      break;
    }
    // Polls for up to 100 ms while a pipe is open, otherwise sleeps 5 ms between reaping checks,
    // never past the deadline.
    const int wait_ms = static_cast<int>(std::min<long long>(left.count(), open_count > 0 ? 100 : 5));
    // Once the child has ended, poll does not wait, so the loop only drains what is already
    // buffered.
    const int ready = open_count > 0 ? ::poll(fds, 2, ended ? 0 : wait_ms) : (::usleep(wait_ms * 1000), 0);
    if (ready < 0 && errno != EINTR) break;
    bool read_any = false;
    for (int i = 0; ready > 0 && i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        Append(*sinks[i], buffer, static_cast<std::size_t>(got));
        read_any = true;
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;
        --open_count;
      }
    }
    if (!ended) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) ended = true;
      if (done < 0 && errno != EINTR) {
        result.start_error = std::string("cannot wait for the program: ") + std::strerror(errno);
        return result;
      }
    } else if (!read_any) {
      break;  // ended, and nothing more is waiting in the pipes
    }
  }
  // Reached on timeout or a poll error before the child ended. The negative pid kills the whole
  // group the child leads, the second kill reaches the child itself, and the blocking wait then
  // reaps it.
  if (!ended) {
    result.timed_out = true;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A status records either an exit or a signal, so only one of exit_code and term_signal is set.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
  return result;
}

}  // namespace k27305
