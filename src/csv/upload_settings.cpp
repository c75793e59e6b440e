/*
 * Builds what the cloud upload needs. The settings come from the start-up process flags. The
 * transport joins the upload proxy with the CA bundle, connect-to mapping and answer-size limit
 * from the application configuration. The service base is derived from the configured address.
 */
#include "csv/upload_settings.h"

#include "config/app_config.h"
#include "source/nimbra_service_url.h"
#include "util/process_flags.h"

namespace k27305 {

UploadSettings UploadSettings::FromFlags() {
  const ProcessFlags& flags = AppFlags();
  return {flags.CsvExpUrl, flags.CsvExpUser, flags.CsvExpPwd, flags.CsvExpProxy, flags.CsvExpPlantId};
}

TransportSettings UploadTransport(const UploadSettings& settings) {
  TransportSettings transport;
  transport.proxy_server = settings.proxy;
  transport.ca_bundle = AppConfig().item("K27305\\CA_BUNDLE");
  transport.connect_to = AppConfig().item("K27305\\CONNECT_TO");
  transport.max_answer_bytes = MaxAnswerBytesSetting(AppConfig());
  return transport;
}

std::string UploadServiceBase(const UploadSettings& settings) {
  return NimbraServiceUrl(settings.url, "api");
}

}  // namespace k27305
