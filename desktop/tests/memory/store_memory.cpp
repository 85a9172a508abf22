// Storing a large drawing takes little more memory than the file, with preparing for cutting on
// or off: the heap is counted while the store reads, prepares, measures and copies it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/part_library/store.h"
#include "fake_platform.h"
#include "memory/heap_count.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDrawingBytes = 12'000'000;

std::string pair(int code, const std::string& value) {
  return std::to_string(code) + "\r\n" + value + "\r\n";
}

std::string number(double value) { return std::to_string(value); }

// Entity `i` of a mix cabinet parts are drawn with, some of them extruded along -Z.
std::string plain_entity(std::size_t i) {
  const double x = static_cast<double>(i % 1000) * 1.25;
  const double y = static_cast<double>(i / 1000) * 0.75;
  const std::string down = i % 7 == 0 ? pair(210, "0") + pair(220, "0") + pair(230, "-1") : "";
  switch (i % 5) {
    case 0:
      return pair(0, "LINE") + pair(8, "CUT") + pair(10, number(x)) + pair(20, number(y)) +
             pair(11, number(x + 10.5)) + pair(21, number(y + 3.25));
    case 1:
      return pair(0, "CIRCLE") + pair(8, "HOLES") + pair(10, number(x)) + pair(20, number(y)) +
             pair(40, "0.375") + down;
    case 2:
      return pair(0, "ARC") + pair(8, "CUT") + pair(10, number(x)) + pair(20, number(y)) +
             pair(40, "2.5") + pair(50, "0") + pair(51, "90") + down;
    case 3:
      return pair(0, "LWPOLYLINE") + pair(8, "CUT") + pair(90, "3") + pair(70, "1") +
             pair(10, number(x)) + pair(20, number(y)) + pair(42, "0.4") + pair(10, number(x + 4)) +
             pair(20, number(y)) + pair(10, number(x + 4)) + pair(20, number(y + 2)) + down;
    default:
      return pair(0, "POLYLINE") + pair(8, "CUT") + pair(66, "1") + pair(70, "0") + down +
             pair(0, "VERTEX") + pair(8, "CUT") + pair(10, number(x)) + pair(20, number(y)) +
             pair(0, "VERTEX") + pair(8, "CUT") + pair(10, number(x + 1)) + pair(20, number(y)) +
             pair(0, "SEQEND") + pair(8, "CUT");
  }
}

std::string block(const std::string& name, const std::string& entities) {
  return pair(0, "BLOCK") + pair(8, "0") + pair(2, name) + pair(70, "0") + pair(10, "0") +
         pair(20, "0") + entities + pair(0, "ENDBLK") + pair(8, "0");
}

std::string section(const std::string& name, const std::string& body) {
  return pair(0, "SECTION") + pair(2, name) + body + pair(0, "ENDSEC");
}

// Entities up to the size, made by `entity`.
template <class Entity>
std::string entities_of(std::size_t bytes, Entity entity) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += entity(i);
  return text;
}

std::string plain_drawing() {
  return section("HEADER", pair(9, "$ACADVER") + pair(1, "AC1015")) +
         section("ENTITIES", entities_of(kDrawingBytes, plain_entity)) + pair(0, "EOF");
}

// Every part a few blocks placed many times, some in small arrays, beside plain entities.
std::string drawing_of_blocks() {
  const std::string blocks = block("HINGE", plain_entity(0) + plain_entity(1)) +
                             block("SHELF", plain_entity(3) + plain_entity(4));
  const auto entity = [](std::size_t i) {
    if (i % 3 == 2) return plain_entity(i);
    std::string insert = pair(0, "INSERT") + pair(8, "0") + pair(2, i % 2 ? "HINGE" : "SHELF") +
                         pair(10, number(static_cast<double>(i % 1000))) +
                         pair(20, number(static_cast<double>(i / 1000)));
    if (i % 10 == 0) insert += pair(70, "2") + pair(71, "2") + pair(44, "5") + pair(45, "5");
    return insert;
  };
  return section("BLOCKS", blocks) + section("ENTITIES", entities_of(kDrawingBytes, entity)) +
         pair(0, "EOF");
}

// Nearly the whole drawing one block: more than the blocks may hold.
std::string drawing_of_one_large_block() {
  return section("BLOCKS", block("CABINET", entities_of(kDrawingBytes, plain_entity))) +
         section("ENTITIES", pair(0, "INSERT") + pair(8, "0") + pair(2, "CABINET") + pair(10, "0") +
                                 pair(20, "0") + plain_entity(0)) +
         pair(0, "EOF");
}

// One LWPOLYLINE as large as the drawing.
std::string drawing_of_one_polyline() {
  std::string vertices;
  for (std::size_t i = 0; vertices.size() < kDrawingBytes; ++i) {
    vertices += pair(10, number(static_cast<double>(i) * 0.5)) +
                pair(20, number(static_cast<double>(i % 100)));
    if (i % 4 == 0) vertices += pair(42, "0.2");
  }
  return section("ENTITIES", pair(0, "LWPOLYLINE") + pair(8, "CUT") + pair(70, "1") + vertices) +
         pair(0, "EOF");
}

struct Stored {
  std::size_t extra = 0;  // the most the heap held beyond the file's own bytes
  std::string refused;
};

Stored store(const fs::path& file, bool prepare, std::size_t file_size) {
  TempFolder app_data;
  FakePlatform platform;
  platform.app_data = app_data.path();
  platform.picks = {file};
  const std::size_t before = heap_count::in_use();
  heap_count::reset_peak();
  const Expected<std::vector<StoredPart>> parts = pick_and_store_part_files(platform, prepare);
  const std::size_t peak = heap_count::peak();
  Stored stored;
  stored.extra = peak - before - std::min(peak - before, file_size);
  if (!parts) {
    stored.refused = parts.error();
  } else if (parts->size() != 1) {
    stored.refused = "no part";
  } else if ((*parts)[0].refused) {
    stored.refused = *(*parts)[0].refused;
  }
  return stored;
}

TEST(StoreMemory, ALargeDrawingIsStoredInLittleMoreThanItsSizePreparedOrNot) {
  const struct {
    const char* name;
    std::string (*make)();
    // What the heap may hold beyond the file: a tenth of it, and for preparing a drawing whose
    // blocks are most of it, what the blocks may hold (a fifth of the file, or 16 MiB).
    double share_of_file;
    std::size_t prepared_blocks;
  } cases[] = {
      {"entities of the common kinds", plain_drawing, 0.1, 0},
      {"blocks placed many times", drawing_of_blocks, 0.1, 0},
      {"one polyline as large as the drawing", drawing_of_one_polyline, 0.1, 0},
      {"one block as large as the drawing", drawing_of_one_large_block, 0.1, std::size_t{16} << 20},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / "Large Panel.dxf";
    std::size_t size = 0;
    {
      const std::string text = c.make();
      size = text.size();
      write_bytes(file, text);
    }
    for (const bool prepare : {false, true}) {
      SCOPED_TRACE(prepare ? "prepared" : "as stored");
      const Stored stored = store(file, prepare, size);
      EXPECT_EQ(stored.refused, "");
      const std::size_t allowed =
          static_cast<std::size_t>(c.share_of_file * size) + (prepare ? c.prepared_blocks : 0);
      EXPECT_LE(stored.extra, allowed) << "file " << size << " bytes";
    }
  }
}

}  // namespace
}  // namespace kerfwise
