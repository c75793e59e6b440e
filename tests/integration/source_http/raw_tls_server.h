#pragma once
// A minimal HTTPS server on 127.0.0.1 that records every request byte for byte (header order included,
// which HTTP server libraries do not keep) and answers each with a fixed reply. One connection at a time.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace k27305::testing {

struct RawRequest {
  int connection = 0;  // 1 for the first accepted connection, 2 for the next, ...
  std::string head;    // request line and headers, CRLF line ends, without the blank line
  std::string body;
};

class RawTlsServer {
 public:
  // cert_file: PEM of the server certificate; key_file: its private key.
  RawTlsServer(const std::string& cert_file, const std::string& key_file);
  ~RawTlsServer();
  RawTlsServer(const RawTlsServer&) = delete;
  RawTlsServer& operator=(const RawTlsServer&) = delete;

  int Port() const { return port_; }
  // The whole answer sent for every request, e.g. "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok".
  void Reply(std::string reply);
  std::vector<RawRequest> Requests() const;

 private:
  void Serve();
  void ServeConnection(int fd, int connection);

  struct ContextDeleter {
    void operator()(ssl_ctx_st* context) const;
  };
  std::unique_ptr<ssl_ctx_st, ContextDeleter> context_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> client_fd_{-1};
  mutable std::mutex mutex_;
  std::string reply_;
  std::vector<RawRequest> requests_;
  std::thread thread_;
};

// Files of a throwaway CA and of a server certificate it signed, made with the openssl command.
struct TestCertificates {
  std::string ca_file;
  std::string cert_file;
  std::string key_file;
};
// dns_name: the name the server certificate is valid for. Throws std::runtime_error when openssl fails.
TestCertificates MakeTestCertificates(const std::string& folder, const std::string& dns_name);

}  // namespace k27305::testing
