#include "support/program_folder.h"

#include <filesystem>
#include <pugixml.hpp>
#include <stdexcept>

namespace k27305::testing {
namespace {

// The element of a backslash key path under `data`, created as needed.
pugi::xml_node ElementFor(pugi::xml_node data, const std::string& key) {
  pugi::xml_node node = data;
  std::size_t start = 0;
  // Walks the key's backslash-separated names, reusing an existing child of each name, so
  // "SOURCE\\RECOVERY\\ATTEMPTS" and "SOURCE\\RECOVERY\\SECONDS" share data/SOURCE/RECOVERY; `<=`
  // lets the name after the final backslash be handled.
  while (start <= key.size()) {
    const std::size_t end = std::min(key.find('\\', start), key.size());
    const std::string name = key.substr(start, end - start);
    pugi::xml_node child = node.child(name.c_str());
    node = child ? child : node.append_child(name.c_str());
    start = end + 1;
  }
  return node;
}

}  // namespace

ProgramFolder::ProgramFolder(const TessaryDb& db, const Settings& settings) : db_(db) {
  Configure(settings);
  // Runs after Configure, so the folder already holds the configuration when the CLI runs; the
  // password goes on standard input ending in a newline.
  const ProgramResult stored = RunProgram(Run(kCliBinary, {"config", "set-password", "--database"}, db.Password() + "\n"));
  if (stored.exit_code != 0) throw std::runtime_error("cannot store the database password: " + stored.err);
}

void ProgramFolder::Configure(const Settings& settings) {
  Settings all = {
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", std::to_string(db_.DbType())},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", db_.Provider()},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", db_.DataSource()},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", db_.Customization()},
      {"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", std::to_string(db_.InterfaceId())},
      {"OPTIONS\\LOG_VERBOSITY", "2"},
      // Most of these programs have no cloud to read from; a failed read is not retried for a minute.
      {"SOURCE\\RECOVERY\\ATTEMPTS", "1"},
      {"SOURCE\\RECOVERY\\SECONDS", "0"},
  };
  // Test settings come after the defaults; since ElementFor reuses the element of an equal key, a
  // repeated key overwrites, e.g. {"OPTIONS\\LOG_VERBOSITY", "4"} replaces the "2" above.
  all.insert(all.end(), settings.begin(), settings.end());
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("qenconfigurationxml");
  pugi::xml_node spec = root.append_child("spec");
  spec.append_attribute("version") = "1";
  spec.append_attribute("encrypted") = "False";
  spec.text() = "settings";
  pugi::xml_node data = root.append_child("data");
  for (const auto& [key, value] : all) ElementFor(data, key).text() = value.c_str();
  if (!document.save_file(folder_.File(kConfigFileName).c_str())) {
    throw std::runtime_error("cannot write the configuration in " + folder_.Path());
  }
}

ProgramRun ProgramFolder::Run(const std::string& binary, std::vector<std::string> args,
                              std::string stdin_text) const {
  ProgramRun run;
  run.path = BuiltBinary(binary);
  run.args = std::move(args);
  run.stdin_text = std::move(stdin_text);
  // A nullopt value removes the variable from the child's environment, so the child runs without
  // this process's cipher key or display.
  run.env = {{"K27305_HOME", folder_.Path()},
             {"K27305_CIPHER_KEY", std::nullopt},
             {"DISPLAY", std::nullopt},
             {"WAYLAND_DISPLAY", std::nullopt}};
  return run;
}

std::vector<std::string> ProgramFolder::LogFiles() const {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code overload makes a missing log folder give an empty list instead of throwing;
  // entries come in no set order.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() + "/log", error)) {
    if (entry.path().extension() == ".log") files.push_back(entry.path().string());
  }
  return files;
}

// Splits at each '\n' and drops one '\r' before it, so "a\r\n\nb\n" gives {"a", "", "b"}: a final
// line end adds no empty line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace k27305::testing
