// The packing engine's own view of a request: whole-number lengths, every piece already grown
// by the spacing and every sheet by the spacing less its trim, so pieces simply touch.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace kerfwise::packing {

using Length = std::int64_t;

enum class Cuts { free, guillotine };

struct Item {
  Length w = 0;
  Length h = 0;
  bool turnable = false;
  Length area() const { return w * h; }
};

struct BinSize {
  Length w = 0;
  Length h = 0;
  Length area() const { return w * h; }
};

// One item put down in a bin: its corner, and whether it lies turned (w and h swapped).
struct Spot {
  int item = 0;
  Length x = 0;
  Length y = 0;
  bool turned = false;
};

// Which way the first stage of a staged guillotine layout cuts: across w (lines x = const,
// along the sheet's length) or across h (lines y = const, along its width).
enum class FirstStage { either, x_lines, y_lines };

struct PackProblem {
  BinSize bin;
  Cuts cuts = Cuts::free;
  // Guillotine only: stages of cuts allowed (0: no limit), each alternating in direction,
  // a piece freed of its waste by one more cut past the last (non-exact staging).
  int stages = 0;
  FirstStage first = FirstStage::either;
  bool staged() const { return cuts == Cuts::guillotine && stages > 0; }
  std::vector<Item> items;

  Length placed_w(const Spot& s) const { return s.turned ? items[s.item].h : items[s.item].w; }
  Length placed_h(const Spot& s) const { return s.turned ? items[s.item].w : items[s.item].h; }
};

using BinSpots = std::vector<Spot>;

// Every item in exactly one bin.
struct Packing {
  std::vector<BinSpots> bins;
};

// Counts work done, so that a search stops after the same amount of work on every machine
// (the same request gives the same layout) and also at a wall-clock deadline as a last guard.
// Every loop whose rounds can grow with the request asks `over()` once a round, so no request
// runs past its deadline by more than one round of its innermost loop.
struct Effort {
  using Clock = std::chrono::steady_clock;
  Effort(std::uint64_t spent_before, std::uint64_t work,
         Clock::time_point at = Clock::time_point::max())
      : spent(spent_before), budget(work), deadline(at) {}

  std::uint64_t spent = 0;
  std::uint64_t budget = 0;
  Clock::time_point deadline;

  bool exhausted() const { return spent >= budget; }
  // Past the deadline; the clock is read every few calls only, since the smallest rounds cost
  // less than reading it.
  bool late() {
    if (late_) return true;
    if (++calls_ % kCallsPerClockRead != 0) return false;
    if (deadline == Clock::time_point::max()) return false;
    late_ = Clock::now() >= deadline;
    return late_;
  }
  bool over() { return exhausted() || late(); }

 private:
  static constexpr unsigned kCallsPerClockRead = 16;
  unsigned calls_ = 0;
  bool late_ = false;
};
}  // namespace kerfwise::packing
