/*
 * Signs in to the platform. AcquireAccessToken builds the token address from the configured Nimbra
 * address, fills a password grant with the client and user settings, and stores the returned
 * token. The client secret and the password are turned into plain text before sending, and a
 * stored value that cannot be opened stops the sign-in with an error. BuildServiceUrl makes every
 * service host by putting a service prefix in front of the configured address from its first "-"
 * on.
 */
#include <stdexcept>

#include "config/secrets.h"
#include "log/app_log.h"
#include "source/c_request_get_access_token.h"
#include "source/custom_source.h"

namespace k27305 {
namespace {

constexpr std::string_view kPasswordKey = "K27305\\NIMBRA_PWD";
constexpr std::string_view kClientSecretKey = "K27305\\CLIENT_SECRET";

// The plain value of a secret setting; a stored form that this installation's key cannot open is an error.
std::string PlainSecretSetting(std::string_view key, std::string_view value) {
  if (std::optional<std::string> plain = SecretSettingValue(value)) return *plain;
  throw std::runtime_error("the setting " + std::string(key) +
                           " holds a stored secret that cannot be read with this installation's key; set it "
                           "again");
}

// Joins each platform error as "code: description", separated by "; "; empty when there are none.
std::string RefusalDetails(const CRequestGetAccessToken& sign_in) {
  std::string details;
  for (const CFFError& error : sign_in.FFErrors) {
    if (!details.empty()) details += "; ";
    details += error.Code + ": " + error.Description;
  }
  return details;
}

}  // namespace

std::string CustomSource::BuildServiceUrl(std::string_view configuredUrl, std::string_view servicePrefix) {
  const auto dash = configuredUrl.find('-');
  // The shared host part must come from the host name: a "-" further on (in a path or query) would send
  // the sign-in to a host the address does not name.
  const auto scheme_end = configuredUrl.find("://");
  const auto host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const auto host_end = configuredUrl.find_first_of("/?#", host_start);
  // Rejected when there is no "-" at all, or when the first "-" comes after the end of the host
  // name.
  if (dash == std::string_view::npos || (host_end != std::string_view::npos && dash > host_end)) {
    throw std::invalid_argument("The Nimbra address \"" + UrlForLog(std::string(configuredUrl)) +
                                "\" has no \"-\" in its host name, so the address of the \"" +
                                std::string(servicePrefix) + "\" service cannot be made from it");
  }
  return "https://" + std::string(servicePrefix) + std::string(configuredUrl.substr(dash));
}

std::string CustomSource::DecryptPassword(std::string_view stored) {
  return PlainSecretSetting(kPasswordKey, stored);
}

// The identity_server_4_ setting selects one of the two token addresses. No answer or a redirect
// throws; a refusal is only logged, and the token then takes whatever the answer carries, which
// callers such as TestConnection check.
void CustomSource::AcquireAccessToken(std::string& token) {
  CRequestGetAccessToken sign_in(session_);
  sign_in.Url = identity_server_4_ ? BuildServiceUrl(nimbra_url_, "api") + "/connect/token"
                                   : BuildServiceUrl(nimbra_url_, "vavo") + "/core/connect/token";
  sign_in.ClientId = client_id_;
  sign_in.ClientSecret = PlainSecretSetting(kClientSecretKey, client_secret_);
  sign_in.GrantType = "password";
  sign_in.Scope = scope_;
  sign_in.username = nimbra_username_;
  sign_in.password = DecryptPassword(nimbra_pwd_);
  sign_in.getAccessToken();

  if (!sign_in.response) {
    const auto& failure = sign_in.LastError();
    throw CloudRequestError(
        "Sign-in to " + UrlForLog(sign_in.Url) + " got no answer" +
        (failure ? " (error " + std::to_string(failure->number) + ": " + failure->description + ")"
                 : std::string()));
  }
  // A redirect is refused instead of followed, so the credentials go only to the address that was
  // built here.
  if (sign_in.RedirectedTo) {
    throw CloudRequestError("Sign-in to " + UrlForLog(sign_in.Url) + " failed: the answer " +
                            std::to_string(sign_in.response->Status) + " redirects it to '" +
                            UrlForLog(*sign_in.RedirectedTo) +
                            "', and a sign-in is never sent on to another address");
  }
  // Set before the success check, so a refused sign-in still replaces the old token.
  token = sign_in.AccessToken;
  if (!sign_in.IsSuccessful) {
    AppLog().WriteLog("Sign-in to " + UrlForLog(sign_in.Url) + " was refused with status " +
                          std::to_string(sign_in.response->Status) + " " + RefusalDetails(sign_in),
                      1);
  }
}

}  // namespace k27305
