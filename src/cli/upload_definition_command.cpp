// Installs an interface definition package into the Corvane Tessary root schema.
#include <ostream>
#include <string>

#include "command_registry.h"
#include "stream_activity_sink.h"
#include "target/common_def_upload.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "upload-definition";

constexpr char kUsage[] =
    "Usage: k27305 upload-definition PACKAGE\n"
    "\n"
    "Installs the interface definition package PACKAGE (a zip archive holding \"collector\", \"locale\",\n"
    "\"version\", \"definition.xml\", \"help.chm\" and \"Browser.exe\") into the Corvane Tessary database: "
    "the two\n"
    "files into FILES (\"Browser.exe\" is stored, never run), the definition into G2_SERVER_LU and its "
    "features\n"
    "into G2_LU_F_LU. A definition whose collector, locale and version are already there is refused and\n"
    "nothing changes; a package with an entry name leaving its folder (\"../x\", \"/x\") is refused; a "
    "failure\n"
    "half-way removes what was written. Exit code 0 when everything was stored; otherwise non-zero with the\n"
    "reason.\n";

// Exactly one non-empty argument is accepted; an empty string counts as missing.
int Run(CommandContext& context) {
  if (context.args.size() != 1 || context.args[0].empty())
    return UsageError(context, kName, "expected one PACKAGE");
  // Activity goes to standard error, which keeps standard output to the single summary line.
  StreamActivitySink sink(context.err);
  // One CommonDefUpload both performs the upload and holds its result, so Result is read from the
  // same object afterwards, on failure and on success.
  CommonDefUpload upload;
  if (!upload.Upload(context.args[0])) return Fail(context, kName, upload.Result().Reason());
  const DefinitionUploadResult& result = upload.Result();
  // Reports the stored definition's collector, locale and version, the file ids given to help.chm
  // and the browser file, and the feature count, ending for example in ", 3 feature(s).".
  context.out << "Stored definition " << result.collector << " / locale " << result.locale << " / version "
              << result.version << ": help.chm as file " << result.help_file_id << ", browser.exe as file "
              << result.browser_file_id << ", " << result.features << " feature(s).\n";
  return kExitOk;
}

// Registered at static initialisation under upload-definition.
const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "install an interface definition package into Corvane Tessary",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
