/*
 * Tests how the program folder is found and which file paths are built under it. The folder comes
 * from a home environment variable and falls back to the executable's own folder when that
 * variable is unset or empty. ProgramHome saves the variable and restores it on destruction, so no
 * case leaks its setting into other tests.
 */
#include "start/program_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "start/help_file.h"

namespace k27305 {
namespace {

// Guard object: the constructor saves the variable and the destructor restores it, or clears it if
// it was unset to begin with.
class ProgramHome {
 public:
  ProgramHome() {
    if (const char* value = std::getenv(kProgramHomeVariable)) saved_ = value;
  }
  ~ProgramHome() {
    if (saved_) {
      ::setenv(kProgramHomeVariable, saved_->c_str(), 1);
    } else {
      ::unsetenv(kProgramHomeVariable);
    }
  }
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(kProgramHomeVariable, value->c_str(), 1);
    } else {
      ::unsetenv(kProgramHomeVariable);
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(ProgramPaths, FolderFromHomeVariableOrExecutable) {
  ProgramHome home;
  // On Linux, /proc/self/exe links to the running test binary, and its parent folder is the
  // expected fallback.
  const std::string executable_folder =
      std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).parent_path().string();
  struct Case {
    std::optional<std::string> home;
    std::string folder;
  };
  // Trailing slashes are trimmed, so "/srv/k27305//" gives "/srv/k27305", but "/" stays "/". An
  // empty value is treated the same as an unset one.
  const std::vector<Case> cases = {
      {"/srv/k27305", "/srv/k27305"}, {"/srv/k27305//", "/srv/k27305"},  {"/", "/"},
      {"", executable_folder},        {std::nullopt, executable_folder},
  };
  for (const Case& c : cases) {
    home.Set(c.home);
    EXPECT_EQ(ResolveProgramFolder(), c.folder) << c.home.value_or("(unset)");
  }
}

TEST(ProgramPaths, FilesOfTheProgramFolder) {
  EXPECT_EQ(ConfigurationFilePath("/srv/k"), "/srv/k/Corvane_Tessary_K27305_Interface.xml");
  EXPECT_EQ(LogFolderPath("/srv/k"), "/srv/k/log");
  EXPECT_EQ(MarkerFilePath("/"), "/Corvane_Tessary_K27305_Interface.log_handle");
  // The help file setting is global. HelpFolderOf ends the folder with a slash, and HelpTopicPath
  // adds the topic name and ".html" to it.
  SetHelpFile(HelpFolderOf("/srv/k"));
  EXPECT_EQ(HelpFile(), "/srv/k/help/");
  EXPECT_EQ(HelpTopicPath("12044"), "/srv/k/help/12044.html");
}

}  // namespace
}  // namespace k27305
