/*
 * Runs a loopback HTTPS server for tests. The constructor loads the certificate and key, binds a
 * free port and starts one thread that accepts connections one after another. Each connection gets
 * an OpenSSL handshake, and its requests are split at the blank line and by Content-Length. Each
 * request is stored under the mutex before the current reply is written back. The destructor
 * unblocks the thread by shutting down the sockets it may be waiting on, then joins it.
 */
#include "raw_tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace k27305::testing {

void RawTlsServer::ContextDeleter::operator()(ssl_ctx_st* context) const { SSL_CTX_free(context); }

namespace {

struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Reads until the head is complete and then the body its Content-Length announces; false at end of stream.
bool ReadRequest(SSL* ssl, std::string& pending, RawRequest& request) {
  // pending carries bytes from one call to the next: whatever a read returns past one request
  // stays there as the start of the next, pipelined request.
  char buffer[16384];
  std::size_t head_end;
  while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  request.head = pending.substr(0, head_end);
  std::size_t length = 0;
  std::string lower = request.head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The search runs on a lower-cased copy so any spelling of the header matches, and offsets are
  // the same in both copies. 17 is the length of the searched text, so parsing starts right after
  // the colon, and stoul skips the blank. Without the header the body is empty.
  if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
    length = std::stoul(request.head.substr(at + 17));
  }
  // Example: a head ending at offset 40 with Content-Length: 3 needs 47 bytes in pending; those 47
  // are erased below and the rest waits for the next call.
  while (pending.size() < head_end + 4 + length) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  request.body = pending.substr(head_end + 4, length);
  pending.erase(0, head_end + 4 + length);
  return true;
}

}  // namespace

RawTlsServer::RawTlsServer(const std::string& cert_file, const std::string& key_file) : context_(SSL_CTX_new(TLS_server_method())) {
  if (!context_ || SSL_CTX_use_certificate_chain_file(context_.get(), cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context_.get(), key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("raw TLS server: cannot load " + cert_file + " / " + key_file);
  }
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves port 0, so bind takes any free port, and getsockname then reads that
  // port back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listen_fd_, 8) != 0 || getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listen_fd_ >= 0) close(listen_fd_);
    throw std::runtime_error("raw TLS server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  reply_ = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  // Started last, once every member the thread reads is ready, including the default reply.
  thread_ = std::thread([this] { Serve(); });
}

RawTlsServer::~RawTlsServer() {
  // stopping_ is set before client_fd_ is read, and Serve stores client_fd_ before it checks
  // stopping_. So either this shuts the client socket down or Serve skips that connection.
  // Shutting down the listener makes accept4 fail, and shutting down the client makes SSL_read
  // fail; both end their loops.
  stopping_ = true;
  shutdown(listen_fd_, SHUT_RDWR);
  if (const int client = client_fd_.load(); client >= 0) shutdown(client, SHUT_RDWR);
  thread_.join();
  close(listen_fd_);
}

void RawTlsServer::Reply(std::string reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

std::vector<RawRequest> RawTlsServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawTlsServer::Serve() {
  for (int connection = 1; !stopping_; ++connection) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    client_fd_ = fd;
    if (!stopping_) ServeConnection(fd, connection);
    client_fd_ = -1;
    close(fd);
  }
}

void RawTlsServer::ServeConnection(int fd, int connection) {
  std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(context_.get()));
  SSL_set_fd(ssl.get(), fd);
  if (SSL_accept(ssl.get()) != 1) {
    ERR_clear_error();
    return;
  }
  std::string pending;
  RawRequest request;
  request.connection = connection;
  while (ReadRequest(ssl.get(), pending, request)) {
    std::string reply;
    {
      std::lock_guard lock(mutex_);
      // Stored before its reply goes out, so once a client holds a reply, Requests() already
      // contains the request; the reply is written outside the lock.
      requests_.push_back(request);
      reply = reply_;
    }
    if (SSL_write(ssl.get(), reply.data(), static_cast<int>(reply.size())) <= 0) break;
  }
  SSL_shutdown(ssl.get());
  ERR_clear_error();
}

// Three openssl steps, each needing files from the ones before: a self-signed CA allowed to sign
// certificates, a P-256 server key with a signing request for the DNS name, then the CA's
// signature over it with the subjectAltName from the extension file. Keys are unencrypted and
// certificates last two days.
TestCertificates MakeTestCertificates(const std::string& folder, const std::string& dns_name) {
  TestCertificates files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
  const std::string ca_key = folder + "/ca.key";
  const std::string request = folder + "/server.csr";
  const std::string extensions = folder + "/server.ext";
  WriteWholeFile(extensions, "subjectAltName=DNS:" + dns_name + "\n");
  const std::vector<std::vector<std::string>> steps = {
      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", ca_key,
       "-out", files.ca_file, "-days", "2", "-subj", "/CN=Throwaway Test CA", "-addext",
       "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
      {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", files.key_file,
       "-out", request, "-subj", "/CN=" + dns_name},
      {"x509", "-req", "-in", request, "-CA", files.ca_file, "-CAkey", ca_key, "-CAcreateserial", "-out",
       files.cert_file, "-days", "2", "-extfile", extensions},
  };
  for (const auto& args : steps) {
    const ProgramResult result = RunProgram(ProgramRun{"/usr/bin/openssl", args, {}, ""});
    if (result.exit_code != 0) throw std::runtime_error("openssl " + args[0] + " failed: " + result.err);
  }
  return files;
}

}  // namespace k27305::testing
