/*
 * Gets an access token for the upload through a password grant. Client id, scope and secret come
 * from the application configuration, and the user and password come from the upload settings. A
 * refused sign-in, or one with no answer, returns an empty text. Exceptions, an unreadable stored
 * secret among them, end in a log line and a "Login Failed" box.
 */
#include "csv/sign_in_for_upload.h"

#include <stdexcept>

#include "config/app_config.h"
#include "config/secrets.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "source/c_request_get_access_token.h"

namespace k27305 {
namespace {

// The client secret setting holds the stored form once set through the program; the shipped default is plain.
std::string ClientSecret() {
  const std::string value = AppConfig().item("K27305\\CLIENT_SECRET");
  // A stored secret that can be revealed gives its plain form, and one that is protected but
  // unreadable throws. Anything else is taken as the plain secret.
  if (std::optional<std::string> plain = RevealSecret(value)) return *plain;
  if (IsProtectedSecret(value)) {
    throw std::runtime_error(
        "the setting K27305\\CLIENT_SECRET holds a stored secret that cannot be read with this "
        "installation's key");
  }
  return value;
}

std::string LoginFailedText(const CRequestGetAccessToken& sign_in) {
  // Called only once a response exists. Status 401 with one error item gives "Login
  // Failed\r\nReturn Status: 401: \r\n<code>: <description>".
  std::string text = "Login Failed\r\nReturn Status: " + std::to_string(sign_in.response->Status) + ": ";
  for (const CFFError& error : sign_in.FFErrors) text += "\r\n" + error.Code + ": " + error.Description;
  return text;
}

}  // namespace

std::string SignInForUpload(const UploadSettings& settings, HttpSession& session, bool announce) {
  try {
    CRequestGetAccessToken sign_in(session);
    sign_in.Url = UploadServiceBase(settings) + "/connect/token";
    sign_in.ClientId = AppConfig().item("K27305\\CLIENT_ID");
    sign_in.ClientSecret = ClientSecret();
    sign_in.GrantType = "password";
    sign_in.Scope = AppConfig().item("K27305\\SCOPE");
    sign_in.username = settings.user;
    sign_in.password = settings.password;
    sign_in.getAccessToken();
    if (!sign_in.response) return {};  // the transport has told the user already
    if (sign_in.response->Status != 200) {
      AppMsgBox().QenMsgBox(LoginFailedText(sign_in));
      return {};
    }
    if (announce) AppMsgBox().QenMsgBox("Successfully connected and logged into Zeph");
    return sign_in.AccessToken;
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("SignInForUpload() failed: ") + error.what(), 0);
    AppMsgBox().QenMsgBox(std::string("Login Failed\r\n") + error.what());
    return {};
  }
}

std::string SignInForUpload(bool announce) {
  // Read outside the try, so an exception from FromFlags reaches the caller.
  const UploadSettings settings = UploadSettings::FromFlags();
  try {
    HttpSession session(UploadTransport(settings));
    return SignInForUpload(settings, session, announce);
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("SignInForUpload() failed: ") + error.what(), 0);
    return {};
  }
}

}  // namespace k27305
