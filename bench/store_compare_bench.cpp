// Storing a large part drawing, side by side with two other ways of reading the same file:
//   store      the Part Library store as a user runs it: read, UTF-8 check, analysis, copy;
//   prepared   the same with drawing preparation on: the drawing rewritten for cutting and
//              measured by its true extents before it is copied;
//   reference  the least a reader can do: read the file once, split lines, integer codes,
//              from_chars coordinates (written here, as the limit to measure against);
//   dxflib     a widely used DXF reading library (Debian libdxflib-dev, linked only here).
// Each contender runs as its own process, in rounds that take turns, so every figure is the
// whole process (start, read, work, exit) and its peak memory (max RSS) is its own.
//
//   store_compare_bench [megabytes=100] [runs=5]
//   store_compare_bench --write <file> <megabytes>        (the drawing alone, for a profiler)
//   store_compare_bench --run store|prepared|reference|dxflib <file> <work folder>
//
// The drawing is generated at run time in a temporary folder, CR LF line ends and padded group
// codes as older CAD programs write them, and removed at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_platform.h"
#include "core/part_library/store.h"
#include "dl_creationadapter.h"
#include "dl_dxf.h"
#include "generated_drawing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The contenders, each run in a child process. Each answers its exit status.

int run_store(const fs::path& drawing, const fs::path& work, bool prepare) {
  kerfwise::bench::BenchPlatform platform(work / "app-data", {drawing});
  const auto parts = kerfwise::pick_and_store_part_files(platform, prepare);
  if (!parts || parts->size() != 1 || !(*parts)[0].supported) {
    std::fprintf(stderr, "store: %s\n",
                 !parts                                      ? parts.error().c_str()
                 : parts->size() == 1 && (*parts)[0].refused ? (*parts)[0].refused->c_str()
                                                             : "unexpected result");
    return 1;
  }
  std::printf("store: %zu entities\n", (*parts)[0].entity_count);
  return 0;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The whole-file limit: one read into one buffer, lines split in place, integer codes and
// from_chars coordinates; it counts entities and measures X extents so nothing is optimised
// away, and checks nothing.
int run_reference(const fs::path& drawing) {
  const int handle = ::open(drawing.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return 1;
  const auto size = static_cast<std::size_t>(fs::file_size(drawing));
  std::unique_ptr<char[]> buffer(new char[size]);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(handle, buffer.get() + got, size - got);
    if (n <= 0) return 1;
    got += static_cast<std::size_t>(n);
  }
  ::close(handle);

  const char* at = buffer.get();
  const char* const end = at + size;
  auto next_line = [&]() {
    const char* line_end = static_cast<const char*>(std::memchr(at, '\n', end - at));
    if (!line_end) line_end = end;
    std::string_view line(at, static_cast<std::size_t>(line_end - at));
    if (line.ends_with('\r')) line.remove_suffix(1);
    at = line_end == end ? end : line_end + 1;
    return line;
  };
  std::size_t entities = 0;
  double min_x = std::numeric_limits<double>::infinity();
  double max_x = -min_x;
  while (at < end) {
    const std::string_view code_text = trim_blanks(next_line());
    if (at >= end) break;
    const std::string_view value = next_line();
    int code = 0;
    std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    if (code == 0) {
      ++entities;
    } else if (code >= 10 && code <= 39) {
      const std::string_view number = trim_blanks(value);
      double v = 0;
      std::from_chars(number.data(), number.data() + number.size(), v);
      if (code < 20) {
        min_x = std::min(min_x, v);
        max_x = std::max(max_x, v);
      }
    }
  }
  std::printf("reference: %zu code-0 pairs, width %.3f\n", entities, max_x - min_x);
  return 0;
}

class CountingAdapter : public DL_CreationAdapter {
 public:
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  std::size_t entities = 0;
};

int run_dxflib(const fs::path& drawing) {
  CountingAdapter adapter;
  DL_Dxf dxf;
  if (!dxf.in(drawing.string(), &adapter)) return 1;
  std::printf("dxflib: %zu entities\n", adapter.entities);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The parent: generate the drawing, run the rounds, print the table.

void write_drawing(const fs::path& path, std::size_t minimum_bytes) {
  std::ofstream out(path, std::ios::binary);
  kerfwise::bench::DrawingWriter drawing({"\r\n", true, false});
  std::size_t written = 0;
  auto flush = [&] {
    out << drawing.text();
    written += drawing.text().size();
    drawing.text().clear();
  };
  drawing.header("AC1009");
  drawing.begin_entities();
  for (std::size_t i = 0; written + drawing.text().size() < minimum_bytes; ++i) {
    drawing.entity(i, static_cast<double>(i % 1000) * 1.25, static_cast<double>(i / 1000) * 0.75);
    if (drawing.text().size() > (1 << 20)) flush();
  }
  drawing.end_drawing();
  flush();
}

struct Measure {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time: less shaken by a busy machine
  double peak_mb = 0;
  bool ok = false;
};

Measure run_child(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.data()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Measure measure;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) {
    return measure;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  measure.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  auto seconds_of = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  measure.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  measure.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
  measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return measure;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int compare(std::size_t megabytes, int runs) {
  std::random_device random;
  const fs::path work =
      fs::temp_directory_path() / ("kerfwise-store-bench-" + std::to_string(random()));
  fs::create_directories(work);
  const fs::path drawing = work / "Large Panel.dxf";
  write_drawing(drawing, megabytes * 1000 * 1000);
  const double file_mb = static_cast<double>(fs::file_size(drawing)) / 1e6;
  std::printf("drawing: %.1f MB, CR LF, padded codes; median of %d runs, whole process each\n",
              file_mb, runs);

  constexpr int kContenders = 4;
  const char* const names[kContenders] = {"store", "prepared", "reference", "dxflib"};
  std::vector<double> seconds[kContenders];
  std::vector<double> cpu_seconds[kContenders];
  std::vector<double> peaks[kContenders];
  for (int round = 0; round < runs; ++round) {
    for (int c = 0; c < kContenders; ++c) {
      const Measure m =
          run_child({"store_compare_bench", "--run", names[c], drawing.string(), work.string()});
      fs::remove_all(work / "app-data");
      if (!m.ok) {
        std::fprintf(stderr, "%s failed\n", names[c]);
        fs::remove_all(work);
        return 1;
      }
      seconds[c].push_back(m.seconds);
      cpu_seconds[c].push_back(m.cpu_seconds);
      peaks[c].push_back(m.peak_mb);
    }
  }
  fs::remove_all(work);

  const double reference = median(seconds[2]);
  const double dxflib = median(seconds[3]);
  const double reference_cpu = median(cpu_seconds[2]);
  const double dxflib_cpu = median(cpu_seconds[3]);
  std::printf("%-10s %8s %7s %7s %7s %8s %7s %7s %8s %6s\n", "", "wall s", "MB/s", "x ref",
              "x dxflib", "cpu s", "x ref", "x dxflib", "peak MB", "x file");
  for (int c = 0; c < kContenders; ++c) {
    const double s = median(seconds[c]);
    const double cpu = median(cpu_seconds[c]);
    const double peak = *std::max_element(peaks[c].begin(), peaks[c].end());
    std::printf("%-10s %8.3f %7.1f %7.2f %8.2f %8.3f %7.2f %8.2f %8.1f %6.2f\n", names[c], s,
                file_mb / s, reference / s, dxflib / s, cpu, reference_cpu / cpu, dxflib_cpu / cpu,
                peak, peak / file_mb);
  }
  std::printf(
      "x ref, x dxflib: speed relative to the contender (above 1 is faster); peak: max "
      "RSS of the process\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--run") {
    const std::string_view contender = argv[2];
    if (contender == "store") return run_store(argv[3], argv[4], false);
    if (contender == "prepared") return run_store(argv[3], argv[4], true);
    if (contender == "reference") return run_reference(argv[3]);
    if (contender == "dxflib") return run_dxflib(argv[3]);
    return 2;
  }
  // Only writes the drawing, for looking at one contender under a profiler.
  if (argc == 4 && std::string_view(argv[1]) == "--write") {
    write_drawing(argv[2], std::stoul(argv[3]) * 1000 * 1000);
    return 0;
  }
  const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 100;
  const int runs = argc > 2 ? std::stoi(argv[2]) : 5;
  return compare(megabytes, std::max(runs, 1));
}
