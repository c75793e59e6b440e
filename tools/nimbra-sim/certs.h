#pragma once
// A throw-away certificate authority and a server certificate for the stand-in's host names.

#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace nimbra_sim {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct ServerIdentity {
  X509Ptr ca_cert;
  X509Ptr cert;
  PkeyPtr key;
  std::string ca_file;  // PEM of the CA, for the client's CA bundle
};

// Makes a CA and a server certificate naming dns_names and 127.0.0.1, writes "ca.pem", "server.pem" and
// "server-key.pem" into folder. Throws std::runtime_error with OpenSSL's reason on failure.
ServerIdentity MakeServerIdentity(const std::vector<std::string>& dns_names, const std::string& folder);

}  // namespace nimbra_sim
