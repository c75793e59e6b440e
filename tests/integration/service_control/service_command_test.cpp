/*
 * Runs the built k27305 command-line program as a child process and checks its service subcommand
 * byte for byte. Status, start, stop and pause run against a systemctl stub whose state and
 * refusal each case sets, and the log action reads the file that a marker in the home folder
 * names. Cli gives every run the same environment, with the temporary folder as K27305_HOME and
 * the stub's folder as the whole PATH. Exit code 0 marks success, 1 a failure reported by the
 * service or a file, and 2 a usage error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/systemctl_stub.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

const std::string kMarkerFile = "Corvane_Tessary_K27305_Interface.log_handle";

class ServiceCommand : public ::testing::Test {
 protected:
  // Runs the program with only the given arguments and a fixed environment. PATH holds just the
  // stub's folder, so systemctl resolves to the stub. The cipher key and both display variables
  // are listed with std::nullopt instead of a value.
  ProgramResult Cli(std::vector<std::string> args) const {
    ProgramRun run;
    run.path = BuiltBinary("src/cli/k27305");
    run.args = std::move(args);
    run.env = {{"K27305_HOME", folder_.Path()},
               {"K27305_CIPHER_KEY", std::nullopt},
               {"PATH", stub_.Path()},
               {"DISPLAY", std::nullopt},
               {"WAYLAND_DISPLAY", std::nullopt}};
    return RunProgram(run);
  }

  // gtest builds a new fixture for each test, so each test starts with a fresh stub and an empty
  // home folder.
  SystemctlStub stub_;
  TempFolder folder_{"k27305-service-command"};
};

// One table row. state and refuse go to the stub before the run; refuse names the request the stub
// turns down, and an empty string refuses nothing. The expected outputs must match whole, not just
// as parts.
struct Case {
  std::string name;
  std::string state;
  std::string refuse;
  std::vector<std::string> args;
  int exit_code;
  std::string out;  // the whole standard output
  std::string err;  // the whole standard error
};

TEST_F(ServiceCommand, StatusStartStopAndTheirReasons) {
  const std::vector<Case> cases = {
      {"running",
       "active",
       "",
       {"service", "status"},
       0,
       "Service K27305 (k27305.service): Running [systemd: active (running)]\n",
       ""},
      {"failed",
       "failed",
       "",
       {"service", "status"},
       0,
       "Service K27305 (k27305.service): Stopped [systemd: failed (failed), result exit-code]\n",
       ""},
      {"other name",
       "active",
       "",
       {"service", "status", "--name", "nosuch"},
       1,
       "",
       "k27305 service: Service not found (nosuch): systemd has no unit nosuch.service\n"},
      {"no systemd",
       "no-systemd",
       "",
       {"service", "status"},
       1,
       "",
       "k27305 service: Unable to connect to service manager: System has not been booted with systemd as "
       "init "
       "system (PID 1). Can't operate. Failed to connect to bus: Host is down\n"},
      {"start",
       "inactive",
       "",
       {"service", "start"},
       0,
       "Requested start of k27305.service.\nService K27305 (k27305.service): Start Pending [systemd: "
       "activating "
       "(start)]\n",
       ""},
      {"stop refused",
       "active",
       "access-denied",
       {"service", "stop"},
       1,
       "",
       "k27305 service: systemctl refused to stop k27305.service: Access denied. Starting, stopping, pausing "
       "and "
       "continuing a system service needs root rights: run 'sudo systemctl stop k27305.service', or allow "
       "this "
       "user with a polkit rule for k27305.service. (the service is Running)\n"},
      {"pause",
       "active",
       "",
       {"service", "pause"},
       0,
       "Requested pause of k27305.service.\nService K27305 (k27305.service): Paused [systemd: active "
       "(running), "
       "frozen]\n",
       ""},
      {"unknown action",
       "active",
       "",
       {"service", "restart"},
       2,
       "",
       "k27305 service: unknown action 'restart' (see 'k27305 service --help')\n"},
      {"no action",
       "active",
       "",
       {"service"},
       2,
       "",
       "k27305 service: expected status, start, stop, pause, continue or log (see 'k27305 service "
       "--help')\n"},
  };
  // The stub keeps its settings between rows, so every row sets both state and refuse, even when
  // they are empty, to stay independent of the row before.
  for (const Case& c : cases) {
    stub_.State(c.state);
    stub_.Refuse(c.refuse);
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name << "\n" << result.err;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
  // Only the first usage line is pinned, so the rest of the help text may change.
  const ProgramResult help = Cli({"service", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: k27305 service status"), std::string::npos) << help.out;
}

TEST_F(ServiceCommand, LogPrintsTheTailOfTheServicesCurrentLog) {
  // The fresh home folder has no marker file yet, so log fails with exit 1.
  const ProgramResult missing = Cli({"service", "log"});
  EXPECT_EQ(missing.exit_code, 1);
  // rfind at position 0 can only match at the start, so this is a prefix check. The count of
  // newlines below keeps the whole message on one line.
  EXPECT_EQ(missing.err.rfind(
                "k27305 service: no marker file naming the service's log at " + folder_.File(kMarkerFile), 0),
            0u)
      << missing.err;
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);

  // Lines end in CRLF. Each numbered line is 19 bytes, so the three make 57, and the 34-byte first
  // line is the one a short tail cuts; the whole file is 91 bytes.
  std::string log = "10:00:00 : cut by the tail start\r\n";
  for (int i = 1; i <= 3; ++i) log += "10:00:0" + std::to_string(i) + " : line " + std::to_string(i) + "\r\n";
  WriteWholeFile(folder_.File("service.log"), log);
  // The marker holds the log's path followed by CRLF, so the program has to drop the line ending
  // before it opens the file.
  WriteWholeFile(folder_.File(kMarkerFile), folder_.File("service.log") + "\r\n");

  // A 60-byte tail covers the three 19-byte lines plus the last 3 bytes of the first line. That
  // partial line is not printed, lines come newest first, and the CR is removed.
  const ProgramResult newest = Cli({"service", "log", "--bytes", "60"});
  EXPECT_EQ(newest.exit_code, 0) << newest.err;
  EXPECT_EQ(newest.out, "10:00:03 : line 3\n10:00:02 : line 2\n10:00:01 : line 1\n");
  // Without --bytes, all four lines of the 91-byte log are printed in file order.
  const ProgramResult oldest = Cli({"service", "log", "--oldest-first"});
  EXPECT_EQ(oldest.out,
            "10:00:00 : cut by the tail start\n10:00:01 : line 1\n10:00:02 : line 2\n"
            "10:00:03 : line 3\n");
  EXPECT_EQ(Cli({"service", "log", "--path"}).out, folder_.File("service.log") + "\n");

  // This marker names a file that does not exist, and it has no line ending.
  WriteWholeFile(folder_.File(kMarkerFile), folder_.File("gone.log"));
  const ProgramResult gone = Cli({"service", "log"});
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_EQ(gone.err,
            "k27305 service: cannot read the service's log file " + folder_.File("gone.log") + "\n");
  // A byte count that is not a number is a usage error (exit 2), not a file error.
  EXPECT_EQ(Cli({"service", "log", "--bytes", "x"}).exit_code, 2);
}

}  // namespace
}  // namespace k27305::testing
