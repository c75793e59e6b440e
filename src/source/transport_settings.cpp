/*
 * Reads the answer-size cap from the configuration. The trimmed text must parse as a whole decimal
 * number with nothing left over and lie between kMinMaxAnswerBytes and kMaxMaxAnswerBytes. Any
 * other text is logged with the setting's name and its raw value, and the default cap is used.
 */
#include "source/transport_settings.h"

#include <charconv>

#include "config/qen_configuration.h"
#include "log/app_log.h"
#include "util/text.h"

namespace k27305 {

std::int64_t MaxAnswerBytesSetting(const QENConfiguration& config) {
  const std::string text = config.item(kMaxAnswerBytesKey);
  const std::string_view trimmed = TrimmedView(text);
  std::int64_t bytes = 0;
  const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), bytes);
  // The end-pointer test rejects trailing text such as "100MB", and a number too large for int64
  // fails through ec. For example, " 2048 " gives 2048, while "0" fails the range and gives the
  // default.
  if (!trimmed.empty() && result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size() &&
      bytes >= kMinMaxAnswerBytes && bytes <= kMaxMaxAnswerBytes) {
    return bytes;
  }
  AppLog().WriteLog("The setting " + std::string(kMaxAnswerBytesKey) +
                        " is not a whole number of bytes from " + std::to_string(kMinMaxAnswerBytes) +
                        " to " + std::to_string(kMaxMaxAnswerBytes) + ": '" + text +
                        "'; answers are limited to " + std::to_string(kDefaultMaxAnswerBytes) + " bytes.",
                    0);
  return kDefaultMaxAnswerBytes;
}

}  // namespace k27305
