#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace k27305 {

// Stores a local file as the row DirName/FileName of the root schema's FILES table (a new row, or the
// existing one replaced), with the audit user and time, and gives back the row's server-assigned ID. The
// program-wide manager and root connection are set up anew and the root connection stays open. Failures show
// a warning box or write a log line and return false; a local file that does not exist is a failure.
bool BLOBPutFile(std::string_view DirName, std::string_view FileName, const std::string& LocalPath,
                 bool DeleteLocal, std::int32_t& id);

// BLOBPutFile keeping the local file; idText is the ID as text, or "-1" on failure.
bool PutDefinitionFile(std::string_view DirName, std::string_view FileName, const std::string& LocalPath,
                       std::string& idText);

}  // namespace k27305
