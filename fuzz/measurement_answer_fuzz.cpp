// Platform answers through everything that reads them after the JSON reader: the measurement translation,
// the location log entries, the reference tables and the bench sheets. An answer of an unexpected shape is a
// SourceAnswerError naming it, never a crash. Seeds are answers of the stand-in.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "source/answer_json.h"
#include "source/bench_sheets.h"
#include "source/measurement_translation.h"
#include "source/nimbra_reference.h"

namespace {

using namespace k27305;

// Reference tables as the stand-in's reference answers fill them, so that measurements find their location
// parameters, option values and users.
const NimbraReference& Reference() {
  static const NimbraReference reference = [] {
    NimbraReference loaded;
    loaded.LoadTranslations(ParseAnswer(
        R"({"Parameter":{"PAR1":"Parameter 1","PAR2":"Parameter 2"},"ParameterOptionValue":{"PAR2_OPT1":"Low"}})",
        "translations"));
    loaded.LoadLocations(ParseAnswer(
        R"({"value":[{"ID":1001,"Name":"Loc 1.1","ParentID":1000},{"ID":1000,"Name":"Plant 1","ParentID":null}]})",
        "locations"));
    loaded.LoadLocationParameters(ParseAnswer(
        R"({"value":[{"Id":100101,"LocationID":1001,"ParameterID":1,"Parameter":{"i18NKeyName":"PARAMETERTYPE.PAR1"},)"
        R"("DisplayUnit":{"i18NKeyAbbreviation":"mg/L"}},{"Id":100102,"LocationID":1001,"ParameterID":2,)"
        R"("Parameter":{"i18NKeyName":"PARAMETERTYPE.PAR2"},"DisplayUnit":null}]})",
        "location parameters"));
    loaded.LoadOptionValues(ParseAnswer(R"({"value":[{"Id":50201,"I18NKeyName":"PAR2_OPT1"}]})", "options"));
    loaded.LoadUsers(
        ParseAnswer(R"({"value":[{"Id":101,"FirstName":"Anna","LastName":"Lind","UserName":"a"}]})", "users"),
        true);
    loaded.SetSymbols({"<", "ND", ">"});
    return loaded;
  }();
  return reference;
}

template <typename Read>
void Tolerating(Read read) {
  try {
    read();
  } catch (const SourceAnswerError&) {
  } catch (const JsonTypeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JsonValue answer;
  try {
    answer = ParseAnswer(text, "fuzzed");
  } catch (const SourceAnswerError&) {
    return 0;
  }
  std::vector<CommonTypeLimsMatchRec> records;
  MeasurementTranslator translator(Reference());
  Tolerating([&] { translator.AddStandardMeasurements(answer, records); });
  Tolerating([&] { translator.AddLocationLogEntries(answer, records); });
  NimbraReference reference;
  Tolerating([&] { reference.LoadTranslations(answer); });
  Tolerating([&] { reference.LoadLocations(answer); });
  Tolerating([&] { reference.LoadLocationParameters(answer); });
  Tolerating([&] { reference.LoadOptionValues(answer); });
  Tolerating([&] { reference.LoadUsers(answer, true); });
  Tolerating([&] {
    for (const CustomBenchSheet& sheet : ReadCustomBenchSheets(answer))
      (void)TemplateSystemIds(sheet.template_text);
  });
  return 0;
}
