#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace k27305 {

class OdbcConnection;

// The name of a time zone of the Tessary time-zone table (e.g. "Eastern Standard Time"); none when the
// table has no such zone. Throws OdbcError when the table cannot be read.
std::optional<std::string> ReadTimeZoneName(OdbcConnection& root, std::int32_t time_zone_id);

}  // namespace k27305
