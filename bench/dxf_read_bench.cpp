// Reading and analysing a large generated part drawing: a mix of entity types, CR LF line ends
// and padded group codes, as CAD programs write them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "core/drawing_analysis.h"

namespace {

void append_pair(std::string& text, const char* code, const std::string& value) {
  text += code;
  text += "\r\n";
  text += value;
  text += "\r\n";
}

std::string number(double value) { return std::to_string(value); }

std::string generated_drawing(std::size_t minimum_bytes) {
  std::string text;
  text.reserve(minimum_bytes + 4096);
  text +=
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n";
  text += "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (std::size_t i = 0; text.size() < minimum_bytes; ++i) {
    const double x = static_cast<double>(i % 1000) * 1.25;
    const double y = static_cast<double>(i / 1000) * 0.75;
    switch (i % 5) {
      case 0:
        append_pair(text, "  0", "LINE");
        append_pair(text, "  5", "1A" + std::to_string(i));
        append_pair(text, "  8", "CUT");
        append_pair(text, " 10", number(x));
        append_pair(text, " 20", number(y));
        append_pair(text, " 30", "0.0");
        append_pair(text, " 11", number(x + 10.5));
        append_pair(text, " 21", number(y + 3.25));
        append_pair(text, " 31", "0.0");
        break;
      case 1:
        append_pair(text, "  0", "CIRCLE");
        append_pair(text, "  8", "HOLES");
        append_pair(text, " 10", number(x));
        append_pair(text, " 20", number(y));
        append_pair(text, " 40", "0.375");
        break;
      case 2:
        append_pair(text, "  0", "ARC");
        append_pair(text, "  8", "CUT");
        append_pair(text, " 10", number(x));
        append_pair(text, " 20", number(y));
        append_pair(text, " 40", "2.5");
        append_pair(text, " 50", "0.0");
        append_pair(text, " 51", "90.0");
        break;
      case 3:
        append_pair(text, "  0", "LWPOLYLINE");
        append_pair(text, "  8", "CUT");
        append_pair(text, " 90", "4");
        append_pair(text, " 70", "1");
        for (int corner = 0; corner < 4; ++corner) {
          append_pair(text, " 10", number(x + (corner == 1 || corner == 2 ? 12.0 : 0.0)));
          append_pair(text, " 20", number(y + (corner >= 2 ? 8.0 : 0.0)));
          if (corner == 1) append_pair(text, " 42", "0.41421356");
        }
        break;
      default:
        append_pair(text, "  0", "TEXT");
        append_pair(text, "  8", "TEXT");
        append_pair(text, " 10", number(x));
        append_pair(text, " 20", number(y));
        append_pair(text, " 40", "0.25");
        append_pair(text, "  1", "Shelf " + std::to_string(i));
        break;
    }
  }
  text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  return text;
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
