#pragma once
// Replays logged requests through libcurl on one connection to nimbra-sim, signing in anew where the import
// signed in.

#include <cstdint>
#include <string>
#include <vector>

#include "capture/request_log.h"

namespace k27305::bench {

struct HttpServer {
  int port = 0;
  std::string ca_file;
  std::string password;       // of the account the import signed in with
  std::string client_secret;  // of the program
};

struct HttpReplayResult {
  double seconds = 0;
  std::size_t requests = 0;
  std::uint64_t answer_bytes = 0;  // bodies of every answer
  long connections = 0;            // connections opened (each with its TLS handshake)
};

// Throws std::runtime_error when a request gets no answer.
HttpReplayResult ReplayRequests(const std::vector<LoggedRequest>& requests, const HttpServer& server);

}  // namespace k27305::bench
