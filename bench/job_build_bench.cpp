// Building a Part Library job: 2,000 copies of a stored 500-entity drawing in one material, laid
// out in rows of eight. Reports the DXF text produced per second (MB/s), without and with the
// save into an output folder, and the process's peak memory against the size of one job's text.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_platform.h"
#include "core/part_library/job_builder.h"
#include "generated_drawing.h"

namespace {

namespace fs = std::filesystem;

// 500 entities, handles included, in a 25-wide grid.
std::string part_drawing() {
  kerfwise::bench::DrawingWriter drawing({"\n", false, true});
  drawing.begin_entities();
  for (std::size_t i = 0; i < 500; ++i) {
    drawing.entity(i, static_cast<double>(i % 25) * 1.5, static_cast<double>(i / 25) * 1.25);
  }
  drawing.end_drawing();
  return std::move(drawing.text());
}

void build_job(benchmark::State& state, bool save) {
  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("kerfwise-bench-" + std::to_string(random()));
  fs::create_directories(root / "app-data" / "part-library");
  std::ofstream(root / "app-data" / "part-library" / "1-0-Panel.dxf", std::ios::binary)
      << part_drawing();
  kerfwise::bench::BenchPlatform platform(root / "app-data");
  kerfwise::PartLibraryJob job{
      "Smith Cabinets",
      "Kitchen",
      0.5,
      save ? std::optional<std::string>((root / "out").string()) : std::nullopt,
      {{"1-0-Panel.dxf", "Panel", 2000, "Maple Plywood"}}};

  std::size_t bytes = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto files = kerfwise::build_part_library_job(job, platform);
    if (!files) {
      state.SkipWithError(files.error().c_str());
      break;
    }
    bytes += (*files)[0].content.size();
    benchmark::DoNotOptimize(files);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // By the clock on the wall, the disk's flush included; MB/s below is per second of CPU.
  state.counters["wall_MB/s"] = static_cast<double>(bytes) / 1e6 / wall;
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  const double text_mb = static_cast<double>(bytes) / 1e6 / static_cast<double>(state.iterations());
  state.counters["text_MB"] = text_mb;
  // The whole process so far: the benchmarks run one after the other and each build frees its
  // text, so this is the largest single build.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
  state.counters["peak_x_text"] = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6 / text_mb;
  fs::remove_all(root);
}

void BM_BuildJob2000Copies(benchmark::State& state) { build_job(state, false); }
void BM_BuildAndSaveJob2000Copies(benchmark::State& state) { build_job(state, true); }

BENCHMARK(BM_BuildJob2000Copies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndSaveJob2000Copies)->Unit(benchmark::kMillisecond);

}  // namespace
