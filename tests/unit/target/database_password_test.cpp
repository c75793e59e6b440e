/*
 * Tests how the database password is written to and read back from a password file, and how a
 * fresh ConnectionManager chooses between a file in the parent of the program folder, one in the
 * program folder and the default setting. The fixture builds a temporary folder tree and points
 * the process-wide program folder flag at it. It also resets the default password setting, and
 * restores the flag afterwards. The tests cover which file wins, the stored form and owner-only
 * rights, replacing the file instead of writing through its links, and errors for damaged content.
 */
#include "target/database_password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "config/app_config.h"
#include "config/secrets.h"
#include "target/connection_manager.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

namespace fs = std::filesystem;

// A program folder "<tmp>/site/program" whose parent can hold a password file too.
class PasswordFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "k27305-dbpw-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, which
    // pattern.data() gives since C++17; a null result means no folder was made and the test stops.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    site_ = root_ / "site";
    program_ = site_ / "program";
    fs::create_directories(program_);
    // The flag is shared by the whole process, so its value is kept here and put back in TearDown
    // for the tests that run later.
    saved_folder_ = AppFlags().ProgramFolder;
    AppFlags().ProgramFolder = program_.string();
    // Defining the setting and then setting it again means each test starts from the default
    // value, even after a test such as DefaultSettingMayHoldTheStoredForm has changed it.
    AppConfig().DefineTree(kDefaultDatabasePasswordKey, kDefaultDatabasePasswordValue);
    AppConfig().item(kDefaultDatabasePasswordKey, kDefaultDatabasePasswordValue);
  }
  void TearDown() override {
    AppFlags().ProgramFolder = saved_folder_;
    fs::remove_all(root_);
  }

  // If the file can't be opened, getline fails and the result is an empty string.
  static std::string FirstLine(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
  }

  fs::path root_, site_, program_;
  std::string saved_folder_;
};

TEST_F(PasswordFolders, ReadsTheFileThatWasFoundParentFolderFirst) {
  struct Case {
    const char* name;
    const char* in_parent;  // nullptr: no file there
    const char* in_program;
    const char* expected;
  };
  // When files exist in both folders, the parent folder's file wins; with no file at all, the
  // password comes from the default setting put in place by SetUp.
  const Case cases[] = {
      {"no file: the default setting", nullptr, nullptr, "qenpw"},
      {"only in the program folder", nullptr, "programPw", "programPw"},
      {"only in the parent folder", "parentPw", nullptr, "parentPw"},
      {"in both: the parent folder's", "parentPw", "programPw", "parentPw"},
  };
  for (const Case& c : cases) {
    // Both files are removed first, so a file written for an earlier case can't change the result
    // of this one.
    fs::remove(site_ / kDatabasePasswordFileName);
    fs::remove(program_ / kDatabasePasswordFileName);
    if (c.in_parent) WriteDatabasePasswordFile((site_ / kDatabasePasswordFileName).string(), c.in_parent);
    if (c.in_program)
      WriteDatabasePasswordFile((program_ / kDatabasePasswordFileName).string(), c.in_program);
    // A new ConnectionManager is built for each case, after that case's files have been written.
    EXPECT_EQ(ConnectionManager().password(), c.expected) << c.name;
  }
}

TEST_F(PasswordFolders, FileHoldsOnlyTheStoredFormReadableByTheOwner) {
  const fs::path file = program_ / kDatabasePasswordFileName;
  WriteDatabasePasswordFile(file.string(), "Plain#Secret");
  const std::string line = FirstLine(file);
  // The plain text must not appear anywhere in the stored line.
  EXPECT_EQ(line.find("Plain#Secret"), std::string::npos);
  // getline keeps a trailing '\r' when the file uses CRLF line ends, so that character is cut off
  // before the stored form is checked.
  EXPECT_TRUE(IsProtectedSecret(line.substr(0, line.find('\r'))));
  // No bit for the group or others may be set, whatever the umask is.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(ReadDatabasePasswordFile(file.string()), "Plain#Secret");
}

// A new password never goes into the old file: a new owner-only file takes its place in one step, so no
// other name of the old file (a hard link, the target of a symbolic link) ever sees the secret, and a
// reader sees the old file or the new one, never a part.
TEST_F(PasswordFolders, NewPasswordReplacesTheFileInOneStepWithOwnerOnlyRights) {
  const fs::path file = program_ / kDatabasePasswordFileName;
  const fs::path hard_link = root_ / "backup-of-password-file";
  const fs::path link_target = root_ / "somewhere-else";
  // With umask 0 the process removes no permission bits, so the exact owner read and write rights
  // checked below must be set by the writer itself.
  const mode_t saved_umask = ::umask(0);
  for (const bool symbolic : {false, true}) {
    fs::remove(file);
    fs::remove(hard_link);
    std::ofstream(symbolic ? link_target : file) << "old content\n";
    if (symbolic) {
      fs::create_symlink(link_target, file);
    } else {
      fs::create_hard_link(file, hard_link);
    }
    // The old file is readable by the group and others, so owner-only rights on the result can't
    // have been carried over from it.
    fs::permissions(symbolic ? link_target : file,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);

    WriteDatabasePasswordFile(file.string(), "New#Secret");

    // symlink_status does not follow a link, so the name itself must now be a regular file: a
    // symbolic link is replaced, not written through.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "symbolic " << symbolic;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << "symbolic " << symbolic;
    // The other name of the old file still holds the old content, which shows the new password
    // never went into the old file.
    EXPECT_EQ(FirstLine(symbolic ? link_target : hard_link), "old content") << "symbolic " << symbolic;
    EXPECT_EQ(ReadDatabasePasswordFile(file.string()), "New#Secret");
  }
  ::umask(saved_umask);
}

TEST_F(PasswordFolders, EmptyFileIsAnEmptyPassword) {
  const fs::path file = program_ / kDatabasePasswordFileName;
  // An empty file reads as an empty password, not as an error.
  std::ofstream(file).close();
  EXPECT_EQ(ReadDatabasePasswordFile(file.string()), "");
}

TEST_F(PasswordFolders, DamagedOrPlainFileIsAnErrorNamingTheFile) {
  const fs::path file = program_ / kDatabasePasswordFileName;
  // The first content is a plain value; the second is a stored form cut to 30 characters with two
  // more characters added.
  const std::string contents[] = {"plainpassword", ProtectSecret("pw").substr(0, 30) + "XX"};
  for (const std::string& content : contents) {
    std::ofstream(file) << content << "\n";
    try {
      ReadDatabasePasswordFile(file.string());
      ADD_FAILURE() << content << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    // After such an error the connection manager gives an empty password, not the default
    // setting's value.
    EXPECT_EQ(ConnectionManager().password(), "") << content;
  }
}

TEST_F(PasswordFolders, DefaultSettingMayHoldTheStoredForm) {
  // The setting may hold the stored form too, and password() gives back the plain text.
  AppConfig().item(kDefaultDatabasePasswordKey, ProtectSecret("Changed1"));
  EXPECT_EQ(ConnectionManager().password(), "Changed1");
}

}  // namespace
}  // namespace k27305
