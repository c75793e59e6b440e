/*
 * Implements the import command. It parses the arguments into ImportArguments and turns them into
 * preset answers (date window, super-user credentials, variable list) held by a
 * PresetImportInteraction, so the import asks nothing at run time. It then runs either the
 * CSV-driven or the database-driven driver with those answers. Activity lines go to standard
 * output through a StreamActivitySink, and an optional live ImportProgressLine is attached both to
 * that sink and as the global import progress sink for the length of the run. A RunRecorder
 * brackets the run, and the exit code follows ImportResult::Succeeded.
 */
#include <charconv>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "import/csv_import_driver.h"
#include "import/import_driver.h"
#include "import/import_interaction.h"
#include "import/import_progress.h"
#include "import/import_statistics.h"
#include "import/run_record.h"
#include "odbc/column_values.h"
#include "secret_input.h"
#include "stream_activity_sink.h"
#include "util/clock.h"
#include "util/process_flags.h"
#include "util/terminal.h"
#include "util/text.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "import";

constexpr char kUsage[] =
    "Usage: k27305 import [--var FACILITY~ID]... [--test] [--from DATE [--to DATE]] [--super-user NAME]\n"
    "                     [--quiet]\n"
    "\n"
    "Imports from the Nimbra cloud into Corvane Tessary: every variable linked to this interface's\n"
    "collector, or only the variables named with --var (repeat it; each must be linked to the collector).\n"
    "With CSV\\CSV_INPUT set to YES the variables come from the CSV variable file instead, and --var ID is\n"
    "the variable's position (from 1) among its facility's lines.\n"
    "\n"
    "  --var FACILITY~ID   a variable by facility and variable id, e.g. NORTHWTP~3\n"
    "  --test              decide everything, write nothing\n"
    "  --from DATE         start of the window, \"yyyy-mm-dd[ hh:mm[:ss]]\" local time\n"
    "  --to DATE           end of the window (default: now)\n"
    "  --quiet             no live progress line (shown only when standard output is a terminal)\n"
    "  --super-user NAME   Corvane Tessary super user, when the configuration asks for one\n"
    "                      (OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT is YES); the password is read\n"
    "                      from the terminal without echo, or as the first line of standard input\n"
    "\n"
    "Without --from the configured window applies (OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE and\n"
    "FIX_ENDDATE). The activity lines are shown as they happen; the exit code is 0 when the import\n"
    "succeeded or there was nothing to import, otherwise non-zero with the reason on standard error.\n";

// Parse guarantees that `to` is only set together with `from`; `variables` is empty when no --var
// was given, and repeated --var options append in order.
struct ImportArguments {
  std::vector<VariableRef> variables;
  bool test_mode = false;
  bool quiet = false;
  std::optional<DateTime> from;
  std::optional<DateTime> to;
  std::optional<std::string> super_user;
};

// Splits at the first '~', upper-cases the facility and requires everything after the tilde to be
// one positive decimal number. "northwtp~3" gives {"NORTHWTP", 3}, while "~3", "A~", "A~3x",
// "A~3~4", "A~+3" and "A~0" all give nullopt (from_chars takes no leading '+').
std::optional<VariableRef> ParseVariable(const std::string& text) {
  const std::size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde == 0) return std::nullopt;
  VariableRef variable{UpperAscii(text.substr(0, tilde)), 0};
  const char* first = text.data() + tilde + 1;
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(first, last, variable.varid);
  // first == last catches an empty id. result.ptr != last rejects trailing text. A negative id
  // parses but fails the <= 0 test.
  if (first == last || result.ec != std::errc() || result.ptr != last || variable.varid <= 0) return std::nullopt;
  return variable;
}

// The parsed arguments, or the reason they are wrong.
std::optional<ImportArguments> Parse(const std::vector<std::string>& args, std::string& error) {
  ImportArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options that take a value consume the next argument verbatim through ++i, even one starting
    // with "--". So "--var --test" tries to parse "--test" as a variable and fails.
    const bool has_value = i + 1 < args.size();
    if (arg == "--test") {
      parsed.test_mode = true;
    } else if (arg == "--quiet") {
      parsed.quiet = true;
    } else if (arg == "--var" || arg == "--from" || arg == "--to" || arg == "--super-user") {
      if (!has_value) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      const std::string& value = args[++i];
      if (arg == "--var") {
        const std::optional<VariableRef> variable = ParseVariable(value);
        if (!variable) {
          error = "--var '" + value + "' is not FACILITY~ID (e.g. NORTHWTP~3)";
          return std::nullopt;
        }
        parsed.variables.push_back(*variable);
      } else if (arg == "--super-user") {
        parsed.super_user = value;
      } else {
        const std::optional<DateTime> date = DateTime::ParseIso(value);
        if (!date) {
          error = arg + " '" + value + "' is not a date \"yyyy-mm-dd[ hh:mm[:ss]]\" from " +
                  std::to_string(kFirstYear) + "-01-01 to " + std::to_string(kLastYear) + "-12-31";
          return std::nullopt;
        }
        (arg == "--from" ? parsed.from : parsed.to) = date;
      }
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  // --to alone is refused because WindowOf reads `to` only when `from` is present, so it would be
  // silently ignored.
  if (parsed.to && !parsed.from) {
    error = "--to needs --from";
    return std::nullopt;
  }
  return parsed;
}

// The window the command line answers the date question with: the given dates, else the configured ones.
std::optional<ImportDateRange> WindowOf(const ImportArguments& args, std::string& error) {
  // With --from the end defaults to the clock's time at this call. Without it, both configured
  // dates must parse; there is no fallback to the current time. A reversed window is caught by the
  // caller, not here.
  if (args.from) return ImportDateRange{*args.from, args.to.value_or(DefaultClock().Now())};
  const char* keys[] = {"OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE", "OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE"};
  std::optional<DateTime> dates[2];
  for (int i = 0; i < 2; ++i) {
    dates[i] = ParseDateText(AppConfig().item(keys[i]));
    if (!dates[i]) {
      error = std::string("the setting ") + keys[i] + " does not hold a date; pass --from";
      return std::nullopt;
    }
  }
  return ImportDateRange{*dates[0], *dates[1]};
}

void PrintStatistics(std::ostream& out, const ImportStatistics& statistics, double elapsed_seconds) {
  for (const std::string& line : statistics.SessionStatisticsLines(elapsed_seconds)) out << line << "\n";
}

int Run(CommandContext& context) {
  std::string error;
  const std::optional<ImportArguments> args = Parse(context.args, error);
  if (!args) return UsageError(context, kName, error);

  PresetImportInteraction answers;
  // The comparison is case-sensitive: only the exact text "TRUE" hides the date question. Any
  // other value, "true" included, makes a date window mandatory.
  if (args->from && AppConfig().item("OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI") == "TRUE") {
    return Fail(context, kName,
                "--from/--to cannot apply while OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI is TRUE (the fixed dates "
                "FIX_STARTDATE/FIX_ENDDATE are used); leave them out or set HIDE_UI to FALSE");
  }
  // When HIDE_UI is "TRUE" no date answer is preset at all. Otherwise the window is resolved and
  // checked before any import work starts.
  if (AppConfig().item("OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI") != "TRUE") {
    const std::optional<ImportDateRange> window = WindowOf(*args, error);
    if (!window) return Fail(context, kName, error);
    if (window->end < window->start) return Fail(context, kName, "the window ends before it starts");
    answers.DateRange(*window);
  }
  if (AppConfig().item("OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT") == "YES" && !args->super_user) {
    return Fail(context, kName,
                "the configuration asks for a Corvane Tessary super user "
                "(OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT is YES); pass --super-user NAME");
  }
  // A --super-user given while the setting is not "YES" is still honoured: the password is read
  // and the credentials are preset.
  if (args->super_user) {
    const std::optional<std::string> password = ReadSecret("Password of " + *args->super_user + ": ");
    if (!password) return Fail(context, kName, "no password for --super-user on standard input");
    answers.Credentials(SuperUserCredentials{*args->super_user, *password});
  }
  // Without --var no variable list is preset, and the ImportAll paths below are taken instead of
  // ImportSelected.
  const bool selected = !args->variables.empty();
  if (selected) answers.Variables(args->variables);

  StreamActivitySink sink(context.out);
  std::optional<ImportProgressLine> progress;
  // The live line needs both no --quiet and a terminal on standard output; an unknown terminal
  // width falls back to 80 columns.
  if (!args->quiet && StandardOutputIsTerminal()) {
    progress.emplace(context.out, StandardOutputColumns().value_or(80));
    sink.Progress(&*progress);
    SetImportProgressSink(&*progress);
  }
  // Taken just before the recorder and driver, so the elapsed time passed to the statistics covers
  // the whole import.
  const auto started = std::chrono::steady_clock::now();
  // The recorder exists before the driver runs, and Finish receives the result whether the import
  // succeeded or not.
  RunRecorder recorder(kFrontEndCommandLine, args->test_mode);
  ImportResult result;
  if (AppFlags().CsvInputMode) {
    CsvImportDriver driver(answers);
    result = selected ? driver.ImportSelectedFromCSV(args->test_mode) : driver.ImportAllFromCSV(args->test_mode);
  } else {
    ImportDriver driver(answers);
    result = selected ? driver.ImportSelected(args->test_mode) : driver.ImportAll(args->test_mode);
  }
  recorder.Finish(result);
  // Both pointers to the progress line are removed before it is destroyed. Its destructor clears
  // the line, so the statistics below start on a clean line.
  if (progress) {
    SetImportProgressSink(nullptr);
    sink.Progress(nullptr);
    progress.reset();
  }
  const double elapsed = SecondsSince(started);
  // Statistics are printed here only when the result carries them and the sink has not already
  // shown them, so they never appear twice.
  if (result.statistics && !sink.SawStatistics()) PrintStatistics(context.out, *result.statistics, elapsed);
  if (!result.Succeeded()) return Fail(context, kName, result.reason);
  return kExitOk;
}

const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "import from the Nimbra cloud into Corvane Tessary (all or selected variables)",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
