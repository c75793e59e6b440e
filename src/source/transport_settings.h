#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace k27305 {

class QENConfiguration;

// The setting that caps the size of one answer body, and its default: generous for the largest tenant's
// answers, yet a hostile or broken server cannot make the program grow until memory runs out.
inline constexpr std::string_view kMaxAnswerBytesKey = "K27305\\MAX_ANSWER_BYTES";
inline constexpr std::int64_t kDefaultMaxAnswerBytes = std::int64_t{1} << 30;  // 1 GiB
inline constexpr std::int64_t kMinMaxAnswerBytes = 1;
inline constexpr std::int64_t kMaxMaxAnswerBytes = std::int64_t{1} << 40;  // 1 TiB

// How the program reaches the cloud. Filled from the configuration by the owner of the HTTP session.
struct TransportSettings {
  // "host:port" (or a proxy URL) of a named proxy; empty for a direct connection, whatever the
  // environment's proxy variables say.
  std::string proxy_server;
  // A PEM file of CA certificates to trust instead of the system's; empty for the system's.
  std::string ca_bundle;
  // One or more host mappings as curl's --connect-to, separated by ";", e.g. "::127.0.0.1:8443".
  std::string connect_to;
  // The platform HTTP object's defaults: 60 s to connect, and an answer that stalls for 30 s is given up.
  long connect_timeout_seconds = 60;
  long receive_timeout_seconds = 30;
  // An answer body larger than this many bytes is refused with an error naming the request.
  std::int64_t max_answer_bytes = kDefaultMaxAnswerBytes;
};

// The answer cap of the configuration: a whole number of bytes from 1 to 1 TiB; any other text gives
// the default and a log line naming the setting.
std::int64_t MaxAnswerBytesSetting(const QENConfiguration& config);

}  // namespace k27305
