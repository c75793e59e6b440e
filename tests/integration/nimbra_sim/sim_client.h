/*
 * SimRequest creates one libcurl easy handle per call and routes it through the simulator's
 * connect-to rule and CA file, collecting status and body. TokenBody and SignIn build the password
 * grant on top of it, and Bearer builds the headers for data requests.
 */
#pragma once
// A minimal HTTPS client over libcurl for talking to nimbra-sim with CA verification and connect-to.

#include <curl/curl.h>

#include <string>
#include <vector>

#include "support/nimbra_sim.h"

namespace k27305::testing {

// The code is libcurl's transport result; status stays 0 when no HTTP response arrived.
struct SimAnswer {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
};

// Returning size * count tells libcurl that every byte was taken; any other value would abort the
// transfer.
inline size_t CollectBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Sends one request; a non-empty body makes it a POST with that form-encoded body.
inline SimAnswer SimRequest(const NimbraSim& sim, const std::string& url, const std::vector<std::string>& headers,
                            const std::string& post_body = "", bool verify_with_ca = true) {
  SimAnswer answer;
  CURL* curl = curl_easy_init();
  curl_slist* header_list = nullptr;
  // With no headers the list stays nullptr, which CURLOPT_HTTPHEADER takes as "no custom headers".
  for (const std::string& h : headers) header_list = curl_slist_append(header_list, h.c_str());
  curl_slist* connect_to = curl_slist_append(nullptr, sim.ConnectTo().c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);
  // With verify_with_ca false, peer verification stays on but uses libcurl's default CA store.
  if (verify_with_ca) curl_easy_setopt(curl, CURLOPT_CAINFO, sim.CaFile().c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty proxy string turns off every proxy, including those from environment variables.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  // COPYPOSTFIELDS copies the body and turns the request into a POST.
  if (!post_body.empty()) curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, post_body.c_str());
  answer.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_slist_free_all(connect_to);
  curl_slist_free_all(header_list);
  curl_easy_cleanup(curl);
  return answer;
}

// The values are inserted verbatim, so callers must form-encode them.
inline std::string TokenBody(const std::string& password, const std::string& secret = "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58",
                             const std::string& user = "lab.user%40acme.test") {
  return "client_id=TessaryARTInterface&client_secret=" + secret + "&username=" + user + "&password=" + password +
         "&grant_type=password&scope=DORuvadiVUD";
}

// The default password of the simulator's reading account, form-encoded.
inline const std::string kEncodedPassword = "Lab%26Pass%3D1+%2Bx";

// Signs in on the newer identity service and returns the access token ("" on failure).
inline std::string SignIn(const NimbraSim& sim) {
  SimAnswer a = SimRequest(sim, sim.ServiceUrl("api") + "/connect/token", {}, TokenBody(kEncodedPassword));
  const std::string marker = "\"access_token\":\"";
  const size_t start = a.body.find(marker);
  // A token is returned only when the status is 200 and the marker is found.
  if (a.status != 200 || start == std::string::npos) return "";
  const size_t end = a.body.find('"', start + marker.size());
  // If no closing quote follows, end is npos and substr keeps the rest of the body.
  return a.body.substr(start + marker.size(), end - start - marker.size());
}

inline std::vector<std::string> Bearer(const std::string& token) {
  // The second header asks for JSON without OData metadata.
  return {"Authorization: Bearer " + token, "Accept: application/json;odata.metadata=none"};
}

}  // namespace k27305::testing
