#include "support/tessary_db.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace k27305::testing {
namespace {

constexpr const char* kPsql = "/usr/lib/postgresql/15/bin/psql";

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Runs argv[0] with the given arguments (no shell) and collects its exit code and both outputs.
Outcome Run(const std::vector<std::string>& args) {
  int out_fds[2];
  if (::pipe2(out_fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  Fd out_read(out_fds[0]), out_write(out_fds[1]);
  int err_fds[2];
  if (::pipe2(err_fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  Fd err_read(err_fds[0]), err_write(err_fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.Get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_write.Get(), 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawn_error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawn_error));
  }
  out_write.Close();
  err_write.Close();

  Outcome outcome;
  std::array<pollfd, 2> watched{{{out_read.Get(), POLLIN, 0}, {err_read.Get(), POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&outcome.out, &outcome.err};
  int open_streams = 2;
  char buffer[8192];
  while (open_streams > 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        watched[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

std::map<std::string, std::string> ReadKeyValues(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
    values[line.substr(0, eq)] = value;
  }
  return values;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string Required(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto it = values.find(key);
  if (it == values.end() || it->second.empty()) {
    throw std::runtime_error("stand-in database description lacks " + key);
  }
  return it->second;
}

}  // namespace

TessaryDb::TessaryDb(DbLayout layout, std::string data_set) : layout_(layout) {
  std::string folder_template = "/tmp/k27305-tessary-XXXXXX";
  if (::mkdtemp(folder_template.data()) == nullptr) {
    throw std::runtime_error(std::string("cannot create a temporary folder: ") + std::strerror(errno));
  }
  dir_ = folder_template;
  const Outcome started =
      Run({"/bin/bash", Script(), "start", "--layout", layout == DbLayout::SqlServer ? "sqlserver" : "oracle",
           "--data", data_set, "--dir", dir_, "--owner-pid", std::to_string(::getpid())});
  if (started.exit_code != 0) {
    Run({"/bin/bash", Script(), "stop", "--dir", dir_, "--clean"});
    ::rmdir(dir_.c_str());
    throw std::runtime_error("the stand-in database did not start: " + started.err + started.out);
  }
  ReadEnvironmentFile();
  ::setenv("ODBCSYSINI", odbc_sys_ini_.c_str(), 1);
}

TessaryDb::~TessaryDb() {
  try {
    Run({"/bin/bash", Script(), "stop", "--dir", dir_, "--clean"});
  } catch (...) {
    // The watchdog stops the server once this process ends.
  }
}

void TessaryDb::ReadEnvironmentFile() {
  const auto values = ReadKeyValues(dir_ + "/tessary-db.env");
  port_ = std::stoi(Required(values, "PORT"));
  interface_id_ = std::stoi(Required(values, "INTERFACE_ID"));
  odbc_sys_ini_ = Required(values, "ODBCSYSINI");
  provider_ = Required(values, "PROVIDER");
  data_source_ = Required(values, "DATA_SOURCE");
  customization_ = Required(values, "CUSTOMIZATION");
  password_ = Required(values, "PASSWORD");
  std::istringstream facilities(Required(values, "FACILITIES"));
  for (std::string facility; facilities >> facility;) facilities_.push_back(facility);
}

std::string TessaryDb::Script() const { return std::string(K27305_SOURCE_DIR) + "/tools/tessary-db/tessary-db"; }

void TessaryDb::StopServer() {
  const Outcome stopped = Run({"/bin/bash", Script(), "stop", "--dir", dir_});
  if (stopped.exit_code != 0) throw std::runtime_error("the stand-in database did not stop: " + stopped.err);
}

void TessaryDb::StartServer() {
  const Outcome started = Run({"/bin/bash", Script(), "start", "--dir", dir_});
  if (started.exit_code != 0) throw std::runtime_error("the stand-in database did not start again: " + started.err);
}

int TessaryDb::DbType() const { return layout_ == DbLayout::SqlServer ? 2 : 1; }

std::string TessaryDb::RootUser() const { return layout_ == DbLayout::SqlServer ? "REDOZA" : "QENROOT"; }

std::string TessaryDb::RootDatabase() const { return layout_ == DbLayout::SqlServer ? "QENROOT" : "TESSARY"; }

std::string TessaryDb::FacilityUser(std::string_view facility) const {
  return layout_ == DbLayout::SqlServer ? "REDOZA" : Upper(facility);
}

std::string TessaryDb::FacilityPassword(std::string_view /*facility*/) const { return password_; }

std::string TessaryDb::FacilityDatabase(std::string_view facility) const {
  return layout_ == DbLayout::SqlServer ? Upper(facility) : "TESSARY";
}

std::string TessaryDb::RootOdbcConnectionString() const { return FacilityOdbcConnectionString("QENROOT"); }

std::string TessaryDb::FacilityOdbcConnectionString(std::string_view facility) const {
  return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(port_) +
         ";Database=" + FacilityDatabase(facility) + ";UID=" + FacilityUser(facility) + ";PWD=" + password_;
}

std::string TessaryDb::CheckedTarget(std::string_view facility_or_root) const {
  const std::string target = Upper(facility_or_root);
  if (target == "QENROOT") return target;
  for (const std::string& facility : facilities_) {
    if (facility == target) return target;
  }
  throw std::invalid_argument("no facility '" + std::string(facility_or_root) + "' in the stand-in database");
}

std::string TessaryDb::Query(std::string_view facility_or_root, std::string_view sql) const {
  const std::string target = CheckedTarget(facility_or_root);
  const Outcome result = Run({kPsql, "-X", "-q", "-At", "-F", "|", "-v", "ON_ERROR_STOP=1",
                              "-h", dir_ + "/socket", "-p", std::to_string(port_), "-U", FacilityUser(target),
                              "-d", FacilityDatabase(target), "-c", std::string(sql)});
  if (result.exit_code != 0) {
    throw std::runtime_error("SQL failed on " + target + ": " + result.err + " (" + std::string(sql) + ")");
  }
  std::string rows = result.out;
  if (!rows.empty() && rows.back() == '\n') rows.pop_back();
  return rows;
}

void TessaryDb::Exec(std::string_view facility_or_root, std::string_view sql) const { Query(facility_or_root, sql); }

}  // namespace k27305::testing
