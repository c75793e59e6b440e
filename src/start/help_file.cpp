/*
 * Keeps the help folder in a single function-local static string. Topic page paths and the help
 * folder of a program folder are built from it.
 */
#include "start/help_file.h"

namespace k27305 {
namespace {

std::string& HelpFileStorage() {
  static std::string path;
  return path;
}

}  // namespace

void SetHelpFile(std::string path) {
  // An empty path stays empty, so HelpFile() reports "not set" instead of "/".
  if (!path.empty() && path.back() != '/') path += '/';
  HelpFileStorage() = std::move(path);
}

const std::string& HelpFile() { return HelpFileStorage(); }

std::string HelpTopicPath(std::string_view topic) { return HelpFile() + std::string(topic) + ".html"; }

std::string HelpFolderOf(std::string_view program_folder) {
  std::string folder(program_folder);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "help/";
}

}  // namespace k27305
