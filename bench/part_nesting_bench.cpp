// Part Library nesting against the rectangle engine: for each job, the sheets and material use
// of the nest by outlines (libnest2d, nesting/nester.h) beside those of lay_out_sheets on the
// same copies' bounding rectangles, and the time of each. Jobs: generated shop-like parts
// (arched-top doors, L-shaped panels, brackets with rounded corners) at several sizes, up to a
// 200-copy job, and part drawings of LibreCAD's library when it is installed (Debian's
// librecad package, /usr/share/librecad/library).
//   part_nesting_bench [library folder=/usr/share/librecad/library] [drawings=15]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/nesting/nester.h"
#include "core/nesting/part_outline.h"
#include "core/sheet_layout/lay_out_sheets.h"

namespace {

using namespace kerfwise;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Part {
  std::string name;
  PartOutline outline;
  std::uint32_t quantity = 0;
};

struct Job {
  std::string name;
  std::vector<Part> parts;
  NestSheet sheet;
};

// Drawings as a shop draws them, in DXF text, read through the same decoder as stored parts.
std::string arched_door(double width, double height) {
  const double r = width / 2;
  std::ostringstream dxf;
  dxf << "0\nSECTION\n2\nENTITIES\n"
      << "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n"
      << width << "\n21\n0\n"
      << "0\nLINE\n8\n0\n10\n"
      << width << "\n20\n0\n11\n"
      << width << "\n21\n"
      << height - r << "\n0\nARC\n8\n0\n10\n"
      << r << "\n20\n"
      << height - r << "\n40\n"
      << r << "\n50\n0\n51\n180\n"
      << "0\nLINE\n8\n0\n10\n0\n20\n"
      << height - r << "\n11\n0\n21\n0\n"
      << "0\nCIRCLE\n8\n0\n10\n2\n20\n4\n40\n0.6\n0\nENDSEC\n0\nEOF\n";
  return dxf.str();
}

std::string l_panel(double width, double height, double leg) {
  std::ostringstream dxf;
  dxf << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n6\n70\n1\n";
  const double points[6][2] = {{0, 0},     {width, 0},    {width, leg},
                               {leg, leg}, {leg, height}, {0, height}};
  for (const auto& p : points) dxf << "10\n" << p[0] << "\n20\n" << p[1] << "\n";
  dxf << "0\nENDSEC\n0\nEOF\n";
  return dxf.str();
}

std::string bracket(double width, double height, double corner) {
  const double b = std::tan(kPi / 8);  // a quarter turn
  std::ostringstream dxf;
  dxf << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n8\n70\n1\n";
  const double points[8][3] = {{corner, 0, 0},
                               {width - corner, 0, b},
                               {width, corner, 0},
                               {width, height - corner, b},
                               {width - corner, height, 0},
                               {corner, height, b},
                               {0, height - corner, 0},
                               {0, corner, b}};
  for (const auto& p : points)
    dxf << "10\n" << p[0] << "\n20\n" << p[1] << "\n42\n" << p[2] << "\n";
  dxf << "0\nCIRCLE\n8\n0\n10\n"
      << corner * 2 << "\n20\n"
      << height / 2 << "\n40\n"
      << corner / 2 << "\n0\nENDSEC\n0\nEOF\n";
  return dxf.str();
}

std::optional<PartOutline> outline_of(std::string_view text) {
  const Expected<DrawingAnalysis> analysis = analyze_part_drawing(text);
  if (!analysis || !analysis->supported) return std::nullopt;
  return part_outline(*analysis, 0.01);
}

NestSheet inch_sheet(std::vector<double> rotations) {
  return {49, 97, 0.5, 0.25 + 0.02, std::move(rotations)};
}

Job shop_job(const std::string& name, std::uint32_t scale, std::vector<double> rotations) {
  Job job{name, {}, inch_sheet(std::move(rotations))};
  job.parts.push_back({"door", *outline_of(arched_door(15, 30)), 5 * scale});
  job.parts.push_back({"wide door", *outline_of(arched_door(22, 34)), 3 * scale});
  job.parts.push_back({"L panel", *outline_of(l_panel(24, 30, 8)), 5 * scale});
  job.parts.push_back({"small L", *outline_of(l_panel(12, 16, 4)), 4 * scale});
  job.parts.push_back({"bracket", *outline_of(bracket(10, 6, 1)), 8 * scale});
  return job;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The `count` largest drawings of the library with a closed outline that fits the sheet (the
// library is mostly symbols: the largest are the nearest to parts), four copies each, on a
// 1220 x 2440 mm sheet.
Job library_job(const fs::path& folder, std::size_t count) {
  Job job{"LibreCAD library", {}, {1220, 2440, 10, 6 + 0.5, {0, 90, 180, 270}}};
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().extension() == ".dxf") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::optional<PartOutline> outline = outline_of(read_text(file));
    if (!outline || !outline->closed || !fits_sheet(outline->outer, job.sheet)) continue;
    job.parts.push_back({file.filename().string(), *outline, 4});
  }
  std::stable_sort(job.parts.begin(), job.parts.end(),
                   [](const Part& a, const Part& b) { return a.outline.area > b.outline.area; });
  if (job.parts.size() > count) job.parts.resize(count);
  return job;
}

struct Figures {
  std::size_t sheets = 0;
  double use = 0;  // the copies' area over the sheets' area
  double ms = 0;
  bool complete = true;
  std::size_t placed = 0;
};

double copies_area(const Job& job) {
  double area = 0;
  for (const Part& part : job.parts) area += part.outline.area * part.quantity;
  return area;
}

Figures nest(const Job& job) {
  std::vector<NestItem> items;
  for (const Part& part : job.parts) items.push_back({part.outline.outer, part.quantity});
  const auto start = Clock::now();
  const NestOutcome outcome = nest_items(job.sheet, items, start + std::chrono::seconds(60));
  Figures figures;
  figures.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  figures.sheets = outcome.sheets.size();
  figures.complete = outcome.complete;
  for (const NestedSheet& sheet : outcome.sheets) figures.placed += sheet.placements.size();
  figures.use = copies_area(job) / (figures.sheets * job.sheet.width * job.sheet.length);
  return figures;
}

Figures rectangles(const Job& job) {
  SheetLayoutRequest request;
  request.sheets.push_back({job.sheet.width, job.sheet.length, std::nullopt});
  request.margin = job.sheet.margin;
  request.spacing = job.sheet.spacing;
  request.rotation = job.sheet.rotations.size() > 2;
  for (const Part& part : job.parts) {
    request.pieces.push_back({part.name, part.outline.max_x - part.outline.min_x,
                              part.outline.max_y - part.outline.min_y, part.quantity, false});
  }
  const auto start = Clock::now();
  const Expected<SheetLayout> layout = lay_out_sheets(request);
  Figures figures;
  figures.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  figures.complete = static_cast<bool>(layout);
  figures.sheets = layout ? layout->sheets.size() : 0;
  figures.use = copies_area(job) / (figures.sheets * job.sheet.width * job.sheet.length);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path library = argc > 1 ? argv[1] : "/usr/share/librecad/library";
  const std::size_t drawings = argc > 2 ? std::stoul(argv[2]) : 15;
  std::vector<Job> jobs;
  for (const std::uint32_t scale : {1u, 3u, 8u}) {
    jobs.push_back(shop_job("shop parts x" + std::to_string(scale) + ", quarter turns", scale,
                            {0, 90, 180, 270}));
  }
  jobs.push_back(shop_job("shop parts x8, grain (0/180)", 8, {0, 180}));
  jobs.push_back(shop_job("shop parts x8, free (30 deg)", 8,
                          {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}));
  if (fs::is_directory(library)) {
    jobs.push_back(library_job(library, drawings));
  } else {
    std::printf("(no LibreCAD library at %s: its job is left out)\n", library.string().c_str());
  }

  std::printf("%-34s %6s | %6s %6s %9s | %6s %6s %9s | %s\n", "job", "copies", "nest", "use",
              "nest ms", "rects", "use", "rects ms", "answer");
  for (const Job& job : jobs) {
    std::uint32_t copies = 0;
    for (const Part& part : job.parts) copies += part.quantity;
    const Figures n = nest(job);
    const Figures r = rectangles(job);
    // As the job builder decides: the rectangles when the nest would take more sheets.
    const bool fallback = !n.complete || (r.complete && n.sheets > r.sheets);
    std::printf("%-34s %6u | %6zu %5.1f%% %9.0f | %6zu %5.1f%% %9.0f | %s\n", job.name.c_str(),
                copies, n.sheets, 100 * n.use, n.ms, r.sheets, 100 * r.use, r.ms,
                fallback ? "rectangles" : "outlines");
    if (!n.complete) std::printf("  (the nest placed %zu of %u copies)\n", n.placed, copies);
  }
  return 0;
}
