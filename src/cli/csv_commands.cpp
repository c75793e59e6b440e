// The spreadsheet upload commands: list the plants the upload account can send to, and upload a file.
#include <ostream>

#include "command_registry.h"
#include "csv/plant_discovery.h"
#include "csv/sign_in_for_upload.h"
#include "csv/spreadsheet_upload.h"
#include "csv/upload_settings.h"

namespace k27305::cli {
namespace {

constexpr char kPlantsUsage[] =
    "Usage: k27305 plants\n"
    "\n"
    "Signs in with the upload account (CSV\\CSV_EXP_URL, CSV\\CSV_EXP_USER, CSV\\CSV_EXP_PWD) and lists the\n"
    "plants it may upload spreadsheets to, one per line: the plant's name, a tab, its id. Store the chosen "
    "id\n"
    "with 'k27305 config set CSV\\CSV_EXP_PLANT_ID <id>' (and its name under CSV\\CSV_EXP_PLANT).\n";

constexpr char kUploadUsage[] =
    "Usage: k27305 upload FILE\n"
    "\n"
    "Uploads the CSV file FILE to the spreadsheet import of the configured plant (CSV\\CSV_EXP_PLANT_ID) "
    "with\n"
    "the upload account, and prints what the platform reports. Fails unless the platform answers 201.\n";

// Takes no arguments. It pairs plant_names[i] with plant_ids[i], so the two lists are read as
// parallel, and prints one tab-separated line per plant.
int Plants(CommandContext& context) {
  if (!context.args.empty()) return UsageError(context, "plants", "no arguments expected");
  const PlantDiscovery discovery = DiscoverPlants(UploadSettings::FromFlags());
  if (!discovery.loaded) return Fail(context, "plants", "the plants could not be loaded (the log says why)");
  for (std::size_t i = 0; i < discovery.plant_names.size(); ++i) {
    context.out << discovery.plant_names[i] << "\t" << discovery.plant_ids[i] << "\n";
  }
  return kExitOk;
}

int Upload(CommandContext& context) {
  if (context.args.size() != 1) return UsageError(context, "upload", "expected one FILE");
  const UploadSettings settings = UploadSettings::FromFlags();
  // The plant is checked before signing in, so no sign-in is attempted without a configured plant
  // id.
  if (settings.plant_id.empty()) {
    return Fail(context, "upload", "no plant is configured (CSV\\CSV_EXP_PLANT_ID); see 'k27305 plants'");
  }
  const std::string token = SignInForUpload(false);
  // Only the returned text "Error" counts as failure. Status, row count and response are read
  // afterwards from LastUploadResults, so these reads must follow UploadFile.
  if (UploadFile(token, settings.plant_id, context.args[0]) == "Error") {
    return Fail(context, "upload", "the upload failed with status '" + LastUploadResults().status_text + "'");
  }
  context.out << "File Uploaded " << context.args[0] << "\n"
              << "Rows in file " << LastUploadResults().rows << "\n"
              << UploadResponseSummary(LastUploadResults().response);
  return kExitOk;
}

// needs_start makes main run program start before Plants or Upload; building these objects at
// namespace scope registers the commands.
const CommandRegistration kPlantsRegistration{CliCommand{
    .name = "plants",
    .summary = "list the plants the upload account can send spreadsheets to",
    .usage = kPlantsUsage,
    .needs_start = true,
    .run = Plants,
}};

const CommandRegistration kUploadRegistration{CliCommand{
    .name = "upload",
    .summary = "upload a CSV file to the configured plant's spreadsheet import",
    .usage = kUploadUsage,
    .needs_start = true,
    .run = Upload,
}};

}  // namespace
}  // namespace k27305::cli
