// The CSV variables file as a user may write it: every line is split and checked (fields, decimal places)
// and every variable it gives can take a result, without a crash, a giant text or an out-of-range cast.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "csv/common_var_gatherer_csv.h"
#include "fuzz_input.h"
#include "import/common_import_csv_from_csv.h"

namespace {

using namespace k27305;

// The most characters a value text may have: the longest plain number text and the widest padding.
constexpr std::size_t kLongestValueText = 1100 + 15;

void CheckRow(const CsvVariable& row, const std::vector<Variant>& results) {
  const std::string text = CsvVariableText(row);
  fuzzing::Check(CsvVariableShown(text).size() <= text.size(), "the shown form grew");
  for (const Variant& result : results) {
    if (const std::optional<CsvInputValue> value = CsvInputValueOf(result, row)) {
      fuzzing::Check(value->text.size() <= kLongestValueText + VariantText(result).size(),
                     "a value text of " + std::to_string(value->text.size()) + " characters");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  // Results to format: the first line of the input, as text and as the number it may hold.
  const std::string result_text(input.Piece('\n'));
  std::vector<Variant> results = {Variant(result_text)};
  if (const std::optional<double> number = VariantNumber(Variant(result_text))) results.emplace_back(*number);

  const std::string file_text(input.Rest());
  std::size_t start = 0;
  while (start <= file_text.size()) {
    const std::size_t end = file_text.find('\n', start);
    const std::string_view line =
        std::string_view(file_text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    const CsvVariableLine parsed = ParseCsvVariableLine(line);
    fuzzing::Check(parsed.variable.has_value() == parsed.error.empty(), "a line is both good and bad");
    if (parsed.variable) CheckRow(*parsed.variable, results);
    if (end == std::string::npos) break;
    start = end + 1;
  }

  // The whole file through the reader, as a run reads it.
  static const std::string path = "/tmp/k27305-csv-input-fuzz-" + std::to_string(::getpid()) + ".csv";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file_text;
  CommonVarGathererCSV gatherer;
  if (gatherer.ReadVariableFile(path)) {
    for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
      for (; !gatherer.EOF_Variable(); gatherer.MoveNext_Variable()) {
        if (const CsvVariable* row = gatherer.Current_Fields()) CheckRow(*row, results);
      }
    }
  }
  return 0;
}
