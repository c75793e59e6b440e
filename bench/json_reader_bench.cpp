/*
 * Times JsonReader::parse on one generated answer of 100,000 measurement records, reporting bytes
 * and measurements parsed per second.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "source/json_reader.h"

namespace {

// A standard-measurement answer as the platform sends it: pretty-printed, CRLF line ends.
std::string MeasurementAnswer(int count) {
  std::string text = "[\r\n";
  char buffer[512];
  for (int i = 0; i < count; ++i) {
    // Records fill 15-minute slots, 96 a day, with days cycling through 1..28. For example, i =
    // 100 gives day 2, minute 60, so 01:00.
    const int day = 1 + (i / 96) % 28;
    const int minute = (i % 96) * 15;
    const int length = std::snprintf(
        buffer, sizeof buffer,
        "  {\r\n"
        "    \"id\": \"%08x-4d2a-4c1e-9f00-%012d\",\r\n"
        "    \"locationParameterId\": %d,\r\n"
        "    \"timestamp\": \"2024-03-%02dT%02d:%02d:00Z\",\r\n"
        "    \"vf\": %d.%03d,\r\n"
        "    \"v\": \"%d.%03d\",\r\n"
        "    \"vpo\": null,\r\n"
        "    \"wt\": %d,\r\n"
        "    \"mu\": \"lab.user%d@example.invalid\",\r\n"
        "    \"mt\": \"2024-03-%02dT%02d:%02d:30Z\",\r\n"
        "    \"n\": %s\r\n"
        "  }%s\r\n",
        static_cast<unsigned>(i) * 2654435761u, i, 1000 + i % 250, day, minute / 60, minute % 60, i % 100,
        i % 1000, i % 100, i % 1000, i % 3, i % 17, day, minute / 60, minute % 60,
        i % 10 == 0 ? "\"sample taken after rain, \\u00b0C noted\"" : "null", i + 1 < count ? "," : "");
    text.append(buffer, static_cast<std::size_t>(length));
  }
  text += "]\r\n";
  return text;
}

void BM_ParseMeasurementAnswer(benchmark::State& state) {
  const std::string text = MeasurementAnswer(static_cast<int>(state.range(0)));
  k27305::JsonReader reader;
  for (auto _ : state) {
    auto value = reader.parse(text);
    if (!value) state.SkipWithError(reader.ErrorText().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  // kIsRate divides by the elapsed time, so this is records parsed per second over all iterations.
  state.counters["measurements/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMeasurementAnswer)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
