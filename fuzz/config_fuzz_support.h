#pragma once

#include <string>

namespace k27305::fuzzing {

// Writes the text as the configuration file of a throwaway program folder and reads it over the program's
// whole tree of settings; when it is read, saves it (plain and enciphered) and checks that every setting
// reads back the same.
void ReadConfigurationFile(const std::string& file_text);

}  // namespace k27305::fuzzing
