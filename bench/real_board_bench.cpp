// Sheet layouts of generated furniture jobs on real boards (see real_board_jobs.h), free cuts,
// with and without turning: per job and in total our sheets beside the plain MaxRects packer's
// (five orders, best short side fit), the area bound and the engine's own lower bound, on the
// default time limit's work.
//   real_board_bench [jobs=40] [time limit ms=1000] [modes=nt, or one of them]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/sheet_layout/construct.h"
#include "core/sheet_layout/lay_out_sheets.h"
#include "core/sheet_layout/lower_bound.h"
#include "core/sheet_layout/solve_bins.h"
#include "sheet_layout/real_board_jobs.h"

namespace {

using namespace kerfwise;

// The job in whole millimetres, each piece and the trimmed sheet grown by the kerf.
packing::PackProblem as_problem(const SheetLayoutRequest& r) {
  packing::PackProblem problem;
  const auto whole = [](double v) { return static_cast<packing::Length>(v); };
  problem.bin = {whole(r.sheets[0].width - 2 * r.margin + r.spacing),
                 whole(r.sheets[0].length - 2 * r.margin + r.spacing)};
  for (const SheetPiece& p : r.pieces) {
    for (std::uint32_t q = 0; q < p.quantity; ++q) {
      problem.items.push_back(
          {whole(p.width + r.spacing), whole(p.length + r.spacing), r.rotation && !p.grain});
    }
  }
  return problem;
}

std::size_t area_bound(const packing::PackProblem& p) {
  packing::Length total = 0;
  for (const packing::Item& i : p.items) total += i.area();
  return static_cast<std::size_t>((total + p.bin.area() - 1) / p.bin.area());
}

}  // namespace

int main(int argc, char** argv) {
  const int jobs = argc > 1 ? std::stoi(argv[1]) : 40;
  const std::uint32_t limit = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1000;
  const std::string modes = argc > 3 ? argv[3] : "nt";
  std::printf("%d generated real-board jobs, free cuts, %u ms of work each\n", jobs, limit);
  for (const bool rotation : {false, true}) {
    if (modes.find(rotation ? 't' : 'n') == std::string::npos) continue;
    std::printf("\n== %s ==\n%-5s %6s %6s %8s %8s %6s %6s %8s\n",
                rotation ? "turning" : "no turning", "job", "pieces", "kinds", "ours", "maxrects",
                "area", "lower", "ms");
    std::size_t ours_total = 0;
    std::size_t plain_total = 0;
    std::size_t bound_total = 0;
    std::size_t lower_total = 0;
    std::size_t worse = 0;
    std::size_t ours_room = 0;  // on the jobs where the plain packer is above the area bound
    std::size_t plain_room = 0;
    std::size_t room_jobs = 0;
    for (int job = 0; job < jobs; ++job) {
      SheetLayoutRequest request =
          testing_layout::real_board_job(static_cast<std::uint64_t>(job), rotation);
      request.time_limit_ms = limit;
      const packing::PackProblem problem = as_problem(request);
      const auto start = std::chrono::steady_clock::now();
      const Expected<SheetLayout> layout =
          lay_out_sheets_with_work(request, std::uint64_t{limit} * packing::kWorkPerMillisecond, 2);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (!layout) {
        std::fprintf(stderr, "job %d: %s\n", job, layout.error().c_str());
        return 1;
      }
      const std::size_t ours = layout->sheets.size();
      const std::size_t plain = packing::plain_maxrects_bins(problem);
      const std::size_t bound = area_bound(problem);
      const std::size_t lower = packing::bins_lower_bound(problem);
      std::printf("%-5d %6zu %6zu %8zu %8zu %6zu %6zu %8.0f%s\n", job, problem.items.size(),
                  request.pieces.size(), ours, plain, bound, lower, ms,
                  ours > plain ? "  worse" : "");
      ours_total += ours;
      plain_total += plain;
      bound_total += bound;
      lower_total += lower;
      worse += ours > plain ? 1 : 0;
      if (plain > bound) {
        ours_room += ours;
        plain_room += plain;
        ++room_jobs;
      }
      std::fflush(stdout);
    }
    std::printf("%-5s %6s %6s %8zu %8zu %6zu %6zu\n", "total", "", "", ours_total, plain_total,
                bound_total, lower_total);
    std::printf("ours %.1f %% fewer sheets than maxrects; %zu jobs worse\n",
                100.0 * (static_cast<double>(plain_total) - static_cast<double>(ours_total)) /
                    static_cast<double>(plain_total),
                worse);
    std::printf(
        "on the %zu jobs where the area bound leaves room: ours %zu, maxrects %zu, %.1f %% "
        "fewer\n",
        room_jobs, ours_room, plain_room,
        100.0 * (static_cast<double>(plain_room) - static_cast<double>(ours_room)) /
            static_cast<double>(std::max<std::size_t>(1, plain_room)));
    std::fflush(stdout);
  }
  return 0;
}
