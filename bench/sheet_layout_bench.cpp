// Sheet layouts on the 500 classic two-dimensional bin-packing instances, in eight modes (free
// cuts, guillotine cuts in any number of stages, in three and in two, each with and without
// turning): per class and in total our sheet count beside the best known (three stages: the
// best known three-stage counts; two stages: the engine's lower bound, which holds for every
// layout) and, for free cuts, beside a plain MaxRects packer taking the best of five item
// orders, the slowest instance and the time of each mode.
//   sheet_layout_bench [data folder] [time limit ms=900] [modes=ffgg3322, or some like "-f"]
//                      [classes=all, or some like "3710"] [budget=clock, or "work"]
//                      [first stage=width, or "length", "either"]
// With "work" each instance runs on its work budget alone, without the wall-clock backstop, so a
// busy machine slows the run but changes no count. The best known staged counts cut the first
// stage across the instance's height, which is a first cut along our sheet's width.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "core/sheet_layout/construct.h"
#include "core/sheet_layout/lay_out_sheets.h"
#include "core/sheet_layout/lower_bound.h"
#include "core/sheet_layout/solve_bins.h"

namespace {

using namespace kerfwise;

struct Instance {
  int klass = 0;
  std::string key;  // Class_01.2bp_20_1
  SheetLayoutRequest request;
  std::size_t item_count = 0;
};

std::vector<Instance> read_class(const std::string& folder, int klass) {
  char name[32];
  std::snprintf(name, sizeof name, "Class_%02d.2bp", klass);
  std::ifstream in(folder + "/" + name);
  std::vector<Instance> instances;
  std::string line;
  auto next_numbers = [&](int count) {
    std::vector<double> values;
    while (values.empty() && std::getline(in, line)) {
      std::istringstream fields(line);
      double v;
      while (static_cast<int>(values.size()) < count && fields >> v) values.push_back(v);
    }
    return values;
  };
  std::map<int, int> seen_of_size;
  while (true) {
    const auto klass_line = next_numbers(1);
    if (klass_line.empty()) break;
    Instance instance;
    instance.klass = klass;
    const int n = static_cast<int>(next_numbers(1)[0]);
    next_numbers(2);
    const auto bin = next_numbers(2);
    instance.request.sheets.push_back({bin[1], bin[0], std::nullopt});
    for (int i = 0; i < n; ++i) {
      const auto item = next_numbers(2);
      instance.request.pieces.push_back({std::to_string(i), item[1], item[0], 1, false});
    }
    instance.item_count = static_cast<std::size_t>(n);
    instance.key =
        std::string(name) + "_" + std::to_string(n) + "_" + std::to_string(++seen_of_size[n]);
    instances.push_back(std::move(instance));
  }
  return instances;
}

std::map<std::string, int> read_best(const std::string& path) {
  std::map<std::string, int> best;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const auto comma = line.rfind(',');
    const auto slash = line.find('/');
    if (comma == std::string::npos || slash == std::string::npos) continue;
    best[line.substr(slash + 1, comma - slash - 1)] = std::stoi(line.substr(comma + 1));
  }
  return best;
}

packing::PackProblem whole_number_problem(const SheetLayoutRequest& r) {
  packing::PackProblem problem;
  problem.bin = {static_cast<packing::Length>(r.sheets[0].width),
                 static_cast<packing::Length>(r.sheets[0].length)};
  for (const SheetPiece& p : r.pieces) {
    problem.items.push_back({static_cast<packing::Length>(p.width),
                             static_cast<packing::Length>(p.length), r.rotation});
  }
  return problem;
}

// The plain packer to beat, on an instance's whole-number sizes.
std::size_t plain_maxrects(const SheetLayoutRequest& r) {
  return packing::plain_maxrects_bins(whole_number_problem(r));
}

// CPU seconds this process has used, all threads: on a shared machine the wall time swells
// with other work, this does not.
double cpu_seconds() {
#if defined(_WIN32)
  return 0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}

struct Mode {
  const char* name;
  CutStyle cuts;
  std::uint32_t stages;
  bool rotation;
  const char* best_file;         // none: the lower bound
  const char* free_counterpart;  // the guillotine file that may know a smaller free count
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "bench/data/bin-packing";
  const std::uint32_t limit = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 900;
  const std::string wanted = argc > 3 ? argv[3] : "ffgg3322";
  const std::string classes = argc > 4 ? argv[4] : "1234567890";
  const bool work_only = argc > 5 && std::string(argv[5]) == "work";
  const std::string first = argc > 6 ? argv[6] : "width";
  const FirstCut first_cut = first == "either"   ? FirstCut::either
                             : first == "length" ? FirstCut::length
                                                 : FirstCut::width;

  std::vector<Instance> instances;
  for (int k = 1; k <= 10; ++k) {
    for (Instance& i : read_class(folder, k)) instances.push_back(std::move(i));
  }
  if (instances.size() != 500) {
    std::fprintf(stderr, "expected 500 instances in %s, found %zu\n", folder.c_str(),
                 instances.size());
    return 1;
  }
  const Mode modes[] = {
      {"free, no turning", CutStyle::free, 0, false, "best_known_oriented.csv",
       "best_known_3nho.csv"},
      {"free, turning", CutStyle::free, 0, true, "best_known_rotation.csv", "best_known_3nhr.csv"},
      {"guillotine, no turning", CutStyle::guillotine, 0, false, "best_known_3nho.csv", nullptr},
      {"guillotine, turning", CutStyle::guillotine, 0, true, "best_known_3nhr.csv", nullptr},
      {"three stages, no turning", CutStyle::guillotine, 3, false, "best_known_3nho.csv", nullptr},
      {"three stages, turning", CutStyle::guillotine, 3, true, "best_known_3nhr.csv", nullptr},
      {"two stages, no turning (beside the lower bound)", CutStyle::guillotine, 2, false, nullptr,
       nullptr},
      {"two stages, turning (beside the lower bound)", CutStyle::guillotine, 2, true, nullptr,
       nullptr},
  };
  std::printf("time limit per instance: %u ms%s; staged modes' first cut along the %s\n", limit,
              work_only ? " in work units, no wall-clock backstop" : "",
              first == "either" ? "length or the width" : first.c_str());
  for (std::size_t m = 0; m < std::size(modes); ++m) {
    if (m >= wanted.size() || wanted[m] == '-') continue;
    const Mode& mode = modes[m];
    std::map<std::string, int> best;
    if (mode.best_file) best = read_best(folder + "/" + mode.best_file);
    if (mode.free_counterpart) {
      for (const auto& [key, count] : read_best(folder + "/" + mode.free_counterpart)) {
        if (best.count(key)) best[key] = std::min(best[key], count);
      }
    }
    std::size_t ours[11] = {};
    std::size_t known[11] = {};
    std::size_t plain[11] = {};
    double slowest = 0;
    std::string slowest_key;
    double slowest_cpu = 0;
    std::string slowest_cpu_key;
    const auto mode_start = std::chrono::steady_clock::now();
    const double mode_cpu = cpu_seconds();
    for (Instance& instance : instances) {
      if (classes.find(static_cast<char>('0' + instance.klass % 10)) == std::string::npos) continue;
      instance.request.cuts = mode.cuts;
      instance.request.stages = mode.stages;
      instance.request.first_cut = mode.stages == 0 ? FirstCut::either : first_cut;
      instance.request.rotation = mode.rotation;
      instance.request.time_limit_ms = limit;
      const auto start = std::chrono::steady_clock::now();
      const double start_cpu = cpu_seconds();
      const Expected<SheetLayout> layout =
          work_only ? lay_out_sheets_with_work(
                          instance.request, std::uint64_t{limit} * packing::kWorkPerMillisecond, 2)
                    : lay_out_sheets(instance.request);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!layout) {
        std::fprintf(stderr, "%s: %s\n", instance.key.c_str(), layout.error().c_str());
        return 1;
      }
      if (seconds > slowest) {
        slowest = seconds;
        slowest_key = instance.key;
      }
      if (const double cpu = cpu_seconds() - start_cpu; cpu > slowest_cpu) {
        slowest_cpu = cpu;
        slowest_cpu_key = instance.key;
      }
      ours[instance.klass] += layout->sheets.size();
      known[instance.klass] +=
          mode.best_file ? static_cast<std::size_t>(best.at(instance.key))
                         : packing::bins_lower_bound(whole_number_problem(instance.request));
    }
    const double total_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mode_start).count();
    const double total_cpu = cpu_seconds() - mode_cpu;
    if (mode.cuts == CutStyle::free) {
      for (const Instance& instance : instances) {
        if (classes.find(static_cast<char>('0' + instance.klass % 10)) == std::string::npos)
          continue;
        plain[instance.klass] += plain_maxrects(instance.request);
      }
    }
    std::printf("\n== %s ==\n%-7s %8s %8s %8s\n", mode.name, "class", "ours",
                mode.best_file ? "best" : "bound", mode.cuts == CutStyle::free ? "maxrects" : "");
    std::size_t sums[3] = {};
    for (int k = 1; k <= 10; ++k) {
      std::printf("%-7d %8zu %8zu", k, ours[k], known[k]);
      if (mode.cuts == CutStyle::free) std::printf(" %8zu", plain[k]);
      std::printf("\n");
      sums[0] += ours[k];
      sums[1] += known[k];
      sums[2] += plain[k];
    }
    std::printf("%-7s %8zu %8zu", "total", sums[0], sums[1]);
    if (mode.cuts == CutStyle::free) std::printf(" %8zu", sums[2]);
    std::printf("  (%+.2f %%)\n", 100.0 * (static_cast<double>(sums[0]) / sums[1] - 1));
    std::printf("all 500: %.1f s (%.1f s of CPU); slowest: %s, %.2f s; most CPU: %s, %.2f s\n",
                total_seconds, total_cpu, slowest_key.c_str(), slowest, slowest_cpu_key.c_str(),
                slowest_cpu);
    std::fflush(stdout);
  }
  return 0;
}
