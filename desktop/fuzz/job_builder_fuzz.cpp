// The Part Library job builder on a fuzzed stored drawing and fuzzed requests. The request
// settings come from the end of the input, the drawing is the rest, so a sample drawing is a
// useful seed as it stands.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/files/file_io.h"
#include "core/part_library/job_builder.h"
#include "core/part_library/store.h"
#include "fuzz_folder.h"
#include "fuzz_platform.h"

namespace {

// Names people type, and names that try to leave their folder.
constexpr std::array<std::string_view, 12> kNames = {"",
                                                     "Smith",
                                                     "MDF 3/4",
                                                     "..",
                                                     "CON",
                                                     "a/b\\c",
                                                     "Job.",
                                                     " . ",
                                                     "\xE2\x80\x8F"
                                                     "Smith",
                                                     std::string_view("x\0y", 3),
                                                     "Maple: Phase 2?",
                                                     "\xEF\xBB\xBF"
                                                     "Birch"};

std::string pick_name(FuzzedDataProvider& input) {
  const std::string_view name = kNames[input.ConsumeIntegralInRange<std::size_t>(0, 11)];
  if (input.ConsumeBool()) return std::string(300, 'n') + std::string(name);
  return std::string(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kerfwise::fuzz::clear_scratch_folder();
  kerfwise::fuzz::FuzzPlatform platform;
  FuzzedDataProvider input(data, size);

  kerfwise::PartLibraryJob job;
  job.customer = pick_name(input);
  job.job = pick_name(input);
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      job.spacing = input.ConsumeIntegralInRange<int>(-4, 40) / 4.0;
      break;
    case 1:
      job.spacing = input.ConsumeFloatingPoint<double>();
      break;
    case 2:
      job.spacing = std::nan("");
      break;
    default:
      job.spacing = 0;
      break;
  }
  // Prepared drawings take another road: blocks exploded, the true extents, code pages.
  job.prepare_drawings = input.ConsumeBool();
  if (input.ConsumeBool()) job.output_folder = (kerfwise::fuzz::scratch_folder() / "out").string();

  const std::string stored_key = "1700000000000-0-part.dxf";
  const std::size_t request_count = input.ConsumeIntegralInRange<std::size_t>(0, 4);
  for (std::size_t i = 0; i < request_count; ++i) {
    kerfwise::PartBuildRequest& request = job.requests.emplace_back();
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        request.library_key = "missing.dxf";
        break;
      case 1:
        request.library_key = "../" + stored_key;
        break;
      default:
        request.library_key = stored_key;
        break;
    }
    request.part_number = "P" + std::to_string(i);
    // Enough copies to reach every layout path while each run stays fast.
    request.quantity = input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
    request.material = pick_name(input);
  }

  const std::string drawing = input.ConsumeRemainingBytesAsString();
  const kerfwise::Expected<std::filesystem::path> library =
      kerfwise::locate_part_library_folder(platform);
  if (!library) std::abort();
  if (kerfwise::write_file_atomically(*library / stored_key, drawing)) std::abort();

  const auto files = kerfwise::build_part_library_job(job, platform);
  if (!files) return 0;
  for (const kerfwise::GeneratedFile& file : *files) {
    if (file.content.empty() || file.file_name.empty()) std::abort();
    // A saved file is in the output folder tree, never beside or above it.
    if (file.saved_path) {
      const std::string out = (kerfwise::fuzz::scratch_folder() / "out" / "").string();
      if (file.saved_path->rfind(out, 0) != 0) std::abort();
    }
  }
  return 0;
}
