#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace k27305 {

class QENConfiguration;

// The steps of a change of the program key, in the order they are done.
enum class KeyChangeStep {
  kPreviousKeyKept,         // the key in force written to the previous key file
  kNewKeyWritten,           // a new random key written to the key file
  kConfigurationRewritten,  // the configuration file saved under the new key
  kPasswordFileRewritten,   // one database password file written under the new key
  kFinished,                // the previous key file removed: everything stored opens with the new key
};

// Told after each step, with what the step wrote (a file name).
using KeyChangeProgress = std::function<void(KeyChangeStep step, const std::string& what)>;

// Gives the installation a new random program key and enciphers everything stored under the old one again:
// the protected settings of the configuration (and its data part when it is stored enciphered) and every
// database password file. `config` is the configuration as read at start; `program_folder` the folder of
// the key and password files.
//
// Nothing is lost when the change stops half-way (a crash, a full disk): before the new key is written the
// old one is kept in the previous key file, and while that file exists everything stored opens with either
// key. Every file is replaced in one step. Running the change again first finishes the unfinished one.
//
// Throws std::runtime_error saying why, before anything is written when a stored secret does not open with
// the current key or the key comes from the environment variable.
void ChangeProgramKey(QENConfiguration& config, const std::string& program_folder,
                      const KeyChangeProgress& progress = {});

}  // namespace k27305
