/*
 * Builds a TLS identity for a local test server: a self-signed CA on a new P-256 key, and a server
 * certificate on a second key, signed by that CA, whose subject alternative names are the given
 * DNS names plus 127.0.0.1. Helpers create keys and bare certificates, attach X509v3 extensions
 * and write PEM files. OpenSSL failures become a runtime_error carrying the first queued OpenSSL
 * reason. The files land in the given folder as ca.pem, server.pem and server-key.pem.
 */
#include "certs.h"

#include <cstdio>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace nimbra_sim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  // ERR_get_error takes the earliest error off the queue; when it returns 0, no reason is
  // appended.
  unsigned long code = ERR_get_error();
  char reason[256] = "";
  if (code) ERR_error_string_n(code, reason, sizeof reason);
  throw std::runtime_error("certificate setup failed: " + what + (code ? std::string(": ") + reason : ""));
}

PkeyPtr NewKey() {
  PkeyPtr key(EVP_EC_gen("P-256"));
  if (!key) Fail("cannot create a key");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Passing the issuer lets extensions such as the authority key identifier read the issuer's
  // subject key identifier; for the CA, the certificate is its own issuer.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) Fail("bad extension " + value);
  const int ok = X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
  if (!ok) Fail("cannot add extension " + value);
}

X509Ptr NewCert(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key) {
  X509Ptr cert(X509_new());
  if (!cert) Fail("cannot create a certificate");
  // Version field 2 means X.509 v3, which is needed for extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial_bytes[16];
  RAND_bytes(serial_bytes, sizeof serial_bytes);
  // Clearing the top bit keeps the 16-byte serial a positive integer whose DER form needs no extra
  // leading zero.
  serial_bytes[0] &= 0x7F;
  BIGNUM* serial = BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr);
  BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
  BN_free(serial);
  // Validity starts one hour back, so a peer whose clock runs slightly behind still accepts the
  // certificate, and it lasts 30 days.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Nimbra stand-in"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                             -1, -1, 0);
  // With no issuer, the subject name also serves as the issuer name, making the certificate
  // self-issued.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  (void)issuer_key;
  return cert;
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  // A null cert selects writing the private key, unencrypted because no cipher is given.
  const bool ok = cert ? PEM_write_X509(f, cert) : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  // The file is closed before the check, so a failed write still releases it.
  std::fclose(f);
  if (!ok) Fail("cannot write " + path);
}

}  // namespace

ServerIdentity MakeServerIdentity(const std::vector<std::string>& dns_names, const std::string& folder) {
  ServerIdentity id;
  PkeyPtr ca_key = NewKey();
  id.ca_cert = NewCert(ca_key.get(), "Nimbra stand-in test CA", nullptr, nullptr);
  AddExtension(id.ca_cert.get(), id.ca_cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(id.ca_cert.get(), id.ca_cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // This must be in place before the server certificate is built, because its authority key
  // identifier, with keyid:always, is read from here.
  AddExtension(id.ca_cert.get(), id.ca_cert.get(), NID_subject_key_identifier, "hash");
  // Signing comes after every extension because the signature covers them.
  if (!X509_sign(id.ca_cert.get(), ca_key.get(), EVP_sha256())) Fail("cannot sign the CA certificate");

  id.key = NewKey();
  id.cert = NewCert(id.key.get(), dns_names.empty() ? "localhost" : dns_names.front(), id.ca_cert.get(),
                    ca_key.get());
  std::string san;
  for (const std::string& dns : dns_names) san += (san.empty() ? "DNS:" : ",DNS:") + dns;
  san += (san.empty() ? "" : ",") + std::string("IP:127.0.0.1");
  AddExtension(id.cert.get(), id.ca_cert.get(), NID_subject_alt_name, san);
  AddExtension(id.cert.get(), id.ca_cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(id.cert.get(), id.ca_cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  AddExtension(id.cert.get(), id.ca_cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(id.cert.get(), id.ca_cert.get(), NID_authority_key_identifier, "keyid:always");
  // The CA key signs the server certificate and is freed when the function returns; only the CA
  // certificate is kept.
  if (!X509_sign(id.cert.get(), ca_key.get(), EVP_sha256())) Fail("cannot sign the server certificate");

  // Only the CA path is recorded in the identity; the server files use fixed names in the same
  // folder.
  id.ca_file = folder + "/ca.pem";
  WritePem(id.ca_file, id.ca_cert.get(), nullptr);
  WritePem(folder + "/server.pem", id.cert.get(), nullptr);
  WritePem(folder + "/server-key.pem", nullptr, id.key.get());
  return id;
}

}  // namespace nimbra_sim
