/*
 * Sets up the shared process objects for one run, in a fixed order, and reports whether the
 * configuration could be read. StartProgram first fills the process flags and prepares the shared
 * log with the mode's file postfix. It then writes the network banner, points the message-box
 * handler and the configuration at the log, and defines and reads the configuration tree. The log
 * level, key warnings, retention, encryption, diagnostics and CSV flags are taken from the
 * configuration only after a successful read, so each of them sees the values from the file.
 */
#include "start/program_start.h"

#include <algorithm>
#include <filesystem>

#include "config/app_config.h"
#include "config/program_key.h"
#include "import/common_rivn_navigator.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "start/configuration_keys.h"
#include "start/help_file.h"
#include "start/process_info.h"
#include "start/program_identity.h"
#include "start/program_paths.h"
#include "start/start_settings.h"
#include "util/net_info.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Text form of a boolean, used by the TASK_ diagnostics lines.
std::string_view TrueFalse(bool value) { return value ? "True" : "False"; }

void SetUpLog(QENLoggerTXT& log, RunMode mode, const std::string& program_folder) {
  log.LogPath(LogFolderPath(program_folder));
  log.Enabled(true);
  log.BufferLength(1);
  log.Postfix(std::string(LogPostfixOf(mode)));
  log.MarkerFilePath(MarkerFilePath(program_folder));
  log.LogHandleAssertion(mode == RunMode::kService);
}

std::string RunningExecutableName() {
  const std::string path = ExecutablePath();
  // Falls back to the built-in program name when the executable path is empty, so EXENAME is not
  // logged as an empty string.
  return path.empty() ? std::string(kProgramExeName) : std::filesystem::path(path).filename().string();
}

// The window is visible only in an interactive run; the service and the command line run unattended.
void LogDiagnostics(QENLoggerTXT& log, RunMode mode, const std::string& program_folder,
                    const std::string& command_line) {
  log.WriteLog("PATH=" + program_folder, 2);
  log.WriteLog("EXENAME=" + RunningExecutableName(), 2);
  log.WriteLog("COMMAND=" + command_line, 2);
  log.WriteLog("THREAD_ID=" + std::to_string(CurrentThreadId()), 2);
  log.WriteLog("TASK_VISIBLE=" + std::string(TrueFalse(mode == RunMode::kInteractive)), 2);
  log.WriteLog("TASK_UNATTENTED_APP=" + std::string(TrueFalse(mode != RunMode::kInteractive)), 2);
  log.WriteLog("HINSTANCE=" + std::to_string(CurrentProcessId()), 2);
  // Sets the help file from the program folder as a side effect, before its name is logged, so
  // HELPFILE shows the value derived here.
  SetHelpFile(HelpFolderOf(program_folder));
  log.WriteLog("HELPFILE=" + HelpFile(), 2);
}

// Whoever reads the log learns that the stored secrets are protected by a key every copy of the program has.
void LogProgramKeyWarnings(QENLoggerTXT& log) {
  if (CurrentCipherKeySource() == CipherKeySource::kBuiltIn) log.WriteLog(kBuiltInKeyWarning, 0);
  if (KeyChangeUnfinished()) log.WriteLog(kUnfinishedKeyChangeWarning, 0);
}

}  // namespace

std::string JoinArguments(int argc, const char* const* argv) {
  std::string joined;
  // Starts at 1 to skip the program name, so argc 1 gives an empty string. The arguments {prog,
  // "a", "b c"} give "a b c": the boundaries between arguments are lost.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

RunMode ModeFromCommandLine(std::string_view command_line) {
  // Only the whole string counts after upper-casing: "ntservice" gives kService, but "NTSERVICE x"
  // gives kInteractive. This function never returns kCommandLine.
  return UpperAscii(command_line) == "NTSERVICE" ? RunMode::kService : RunMode::kInteractive;
}

std::string_view LogPostfixOf(RunMode mode) {
  switch (mode) {
    case RunMode::kService:
      return "_ntservice";
    case RunMode::kCommandLine:
      return "_cli";
    case RunMode::kInteractive:
      break;
  }
  // kInteractive, and any value outside the listed enumerators, falls through to this return.
  return "_interactive";
}

bool StartProgram(const StartRequest& request) {
  // A null clock in the request means the default clock. The chosen clock is used only to define
  // the configuration tree.
  const Clock& clock = request.clock != nullptr ? *request.clock : DefaultClock();
  const RunMode mode = request.mode;

  NetInfo& net_info = AppNetInfo();
  QENLoggerTXT& log = AppLog();
  QENmsgBoxHandler& msg_box = AppMsgBox();
  QENConfiguration& config = AppConfig();

  ProcessFlags& flags = AppFlags();
  // The folder recorded here is read back elsewhere: CommonDefUpload uses AppFlags().ProgramFolder
  // when it is given no folder.
  flags.IsNTService = mode == RunMode::kService;
  const std::string program_folder = ResolveProgramFolder();
  flags.ProgramFolder = program_folder;

  SetUpLog(log, mode, program_folder);

  // Network information is gathered first because the banner lines are built from its text dump.
  // The banner is written at level 0, before any verbosity has been read from the configuration.
  net_info.GetNetInfo();
  for (const std::string& line : BannerLines(net_info.AllTextDump())) log.WriteLog(line, 0);

  msg_box.LogHandler(&log);
  // Message boxes are silent in service and command-line runs, including the read-failure box
  // below.
  msg_box.SilentOperation(mode != RunMode::kInteractive);
  config.LogHandler(&log);
  config.path(ConfigurationFilePath(program_folder));

  // Called only for its effect on the shared navigator, before the configuration tree is defined;
  // its result is discarded.
  AppNavigator();
  DefineConfigurationTree(config, clock);
  flags.CommentWritingEnabled = true;

  // On a read failure nothing after this point runs, so the log level, retention, encryption and
  // CSV flags are never taken from the file, and the caller has to end.
  if (!config.ReadConfig()) {
    msg_box.QenMsgBox("Unable to read configuration at " + config.path(), kMbOk | kMbIconExclamation,
                      "Unable to start " + std::string(kProgramTitle));
    return false;
  }

  // The verbosity is applied before the key warnings and diagnostics are written, so those lines
  // are filtered by the configured level.
  ApplyLogVerbosity(config, log);
  LogProgramKeyWarnings(log);
  ApplyLogRetention(config, log);
  // Encryption is switched on or off only after the file has been read, according to its
  // ENCRYPT_PROTECT_CONFIG value.
  config.EncryptData(EncryptionRequested(config));
  LogDiagnostics(log, mode, program_folder, request.command_line);
  config.dumpConfiguration();
  ReadCsvFlags(config, flags, &log);
  return true;
}

}  // namespace k27305
