#pragma once

#include <string>

namespace k27305 {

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
};

}  // namespace k27305
