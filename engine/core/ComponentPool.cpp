#include "engine/core/ComponentPool.h"

#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KL_POOL_ENABLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KL_POOL_ENABLED 0
#endif
#endif
#ifndef KL_POOL_ENABLED
#define KL_POOL_ENABLED 1
#endif

namespace kl {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kSlabBytes = 64 * 1024;
// Slabs start on a cache line, so a component whose size is a multiple of a line lies on lines
// of its own, and its first bytes (what a walk reads first) start a line.
constexpr std::align_val_t kSlabAlign{64};

struct SlabDelete {
  void operator()(char* p) const noexcept { ::operator delete[](p, kSlabAlign); }
};

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
};

struct Pool {
  SizeClass classes[kMaxPooled / kGranule];
  std::vector<std::unique_ptr<char[], SlabDelete>> slabs;  // slabs live until the process ends
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: components may be freed during static teardown
  return *p;
}

}  // namespace

void* ComponentPool::allocate(std::size_t size) {
  if (!KL_POOL_ENABLED || size == 0 || size > kMaxPooled) return ::operator new(size);
  const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
  SizeClass& c = pool().classes[rounded / kGranule - 1];
  if (c.free) {
    FreeBlock* b = c.free;
    c.free = b->next;
    return b;
  }
  if (c.cursor + rounded > c.end) {
    pool().slabs.emplace_back(static_cast<char*>(::operator new[](kSlabBytes, kSlabAlign)));
    c.cursor = pool().slabs.back().get();
    c.end = c.cursor + kSlabBytes;
  }
  void* p = c.cursor;
  c.cursor += rounded;
  return p;
}

void ComponentPool::release(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!KL_POOL_ENABLED || size == 0 || size > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
  SizeClass& c = pool().classes[rounded / kGranule - 1];
  auto* b = static_cast<FreeBlock*>(p);
  b->next = c.free;
  c.free = b;
}

}  // namespace kl
