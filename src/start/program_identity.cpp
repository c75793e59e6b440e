/*
 * Builds the version text, the five start-up banner lines and the main window caption, all from
 * the build constants in the header.
 */
#include "start/program_identity.h"

namespace k27305 {

std::string VersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

std::vector<std::string> BannerLines(std::string_view host_text) {
  const std::string build_tag(kBuildTag);
  // One entry per log line: description, title and version, build numbers, product id, host.
  return {
      std::string(kProductDescription),
      std::string(kProgramTitle) + " version " + VersionText() + " (Build " + build_tag + ")",
      "Build Numbers : " + build_tag + " (Application)  " + std::string(kBuildTypeNumber) + " (Type) " +
          std::string(kBuildPlatformNumber) + " (Platform)",
      "ID: " + std::string(kProductName),
      "Running on " + std::string(host_text),
  };
}

std::string InteractiveCaption() {
  // The caption puts "K" before the product name, giving "K27305 <description> v8.0.2 -
  // Interactive Mode".
  return "K" + std::string(kProductName) + " " + std::string(kProductDescription) + " v" + VersionText() +
         " - Interactive Mode";
}

}  // namespace k27305
