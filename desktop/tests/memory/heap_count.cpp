#include "memory/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kerfwise::heap_count {
namespace {

std::atomic<std::size_t> g_in_use{0};
std::atomic<std::size_t> g_peak{0};

// Each block starts with its size, in a header that keeps the block aligned as new must.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept {
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = g_in_use.fetch_add(size) + size;
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  g_in_use.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

void* allocate_or_throw(std::size_t size) {
  void* pointer = allocate(size);
  if (!pointer) throw std::bad_alloc();
  return pointer;
}

}  // namespace

std::size_t in_use() { return g_in_use.load(); }
std::size_t peak() { return g_peak.load(); }
void reset_peak() { g_peak.store(g_in_use.load()); }

}  // namespace kerfwise::heap_count

// Over-aligned new and delete keep the library's own, which pair with each other.
void* operator new(std::size_t size) { return kerfwise::heap_count::allocate_or_throw(size); }
void* operator new[](std::size_t size) { return kerfwise::heap_count::allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kerfwise::heap_count::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kerfwise::heap_count::allocate(size);
}
void operator delete(void* pointer) noexcept { kerfwise::heap_count::release(pointer); }
void operator delete[](void* pointer) noexcept { kerfwise::heap_count::release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept {
  kerfwise::heap_count::release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  kerfwise::heap_count::release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  kerfwise::heap_count::release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  kerfwise::heap_count::release(pointer);
}
