// Reading and analysing a large generated part drawing: a mix of entity types, CR LF line ends
// and padded group codes, as CAD programs write them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>

#include "core/dxf/drawing_analysis.h"
#include "generated_drawing.h"

namespace {

std::string generated_drawing(std::size_t minimum_bytes) {
  kerfwise::bench::DrawingWriter drawing({"\r\n", true, true});
  drawing.text().reserve(minimum_bytes + 4096);
  drawing.header("AC1015");
  drawing.begin_entities();
  for (std::size_t i = 0; drawing.text().size() < minimum_bytes; ++i) {
    drawing.entity(i, static_cast<double>(i % 1000) * 1.25, static_cast<double>(i / 1000) * 0.75);
  }
  drawing.end_drawing();
  return std::move(drawing.text());
}

void BM_ReadAndAnalyseLargeDrawing(benchmark::State& state) {
  const std::string text = generated_drawing(static_cast<std::size_t>(state.range(0)) << 20);
  std::size_t entities = 0;
  for (auto _ : state) {
    kerfwise::Expected<kerfwise::DrawingAnalysis> analysis = kerfwise::analyze_part_drawing(text);
    if (!analysis || !analysis->supported) {
      state.SkipWithError("the generated drawing did not analyse as supported");
      return;
    }
    entities = analysis->entity_count;
    benchmark::DoNotOptimize(analysis);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["entities"] = static_cast<double>(entities);
}

}  // namespace

BENCHMARK(BM_ReadAndAnalyseLargeDrawing)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);
