#pragma once

#include <string>

#include "csv/upload_settings.h"
#include "source/http_session.h"

namespace k27305 {

// Signs in for the upload with the password grant of the upload account. The token, or an empty text after a
// refusal (the "Login Failed" box names the status and the platform's error items) or when no answer came.
// With `announce`, a good sign-in says "Successfully connected and logged into Zeph".
std::string SignInForUpload(const UploadSettings& settings, HttpSession& session, bool announce);
// The same with the process-wide upload settings.
std::string SignInForUpload(bool announce);

}  // namespace k27305
