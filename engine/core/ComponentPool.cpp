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

// Blocks are rounded up to a multiple of kGranule; each size class has its own free list.
template <std::size_t kGranule>
struct Pool {
  SizeClass classes[kMaxPooled / kGranule];
  std::vector<std::unique_ptr<char[], SlabDelete>> slabs;  // slabs live until the process ends
  static std::size_t rounded(std::size_t size) { return (size + kGranule - 1) / kGranule * kGranule; }
  SizeClass& sizeClass(std::size_t rounded) { return classes[rounded / kGranule - 1]; }
};

// Never destroyed: components and objects may be freed during static teardown.
Pool<16>& componentPool() {
  static auto* p = new Pool<16>;
  return *p;
}
Pool<64>& objectPool() {
  static auto* p = new Pool<64>;
  return *p;
}

template <std::size_t kGranule>
void* allocateFrom(Pool<kGranule>& pool, std::size_t size) {
  if (!KL_POOL_ENABLED || size == 0 || size > kMaxPooled) return ::operator new(size);
  const std::size_t rounded = Pool<kGranule>::rounded(size);
  SizeClass& c = pool.sizeClass(rounded);
  if (c.free) {
    FreeBlock* b = c.free;
    c.free = b->next;
    return b;
  }
  if (c.cursor + rounded > c.end) {
    pool.slabs.emplace_back(static_cast<char*>(::operator new[](kSlabBytes, kSlabAlign)));
    c.cursor = pool.slabs.back().get();
    c.end = c.cursor + kSlabBytes;
  }
  void* p = c.cursor;
  c.cursor += rounded;
  return p;
}

template <std::size_t kGranule>
void releaseTo(Pool<kGranule>& pool, void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!KL_POOL_ENABLED || size == 0 || size > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  SizeClass& c = pool.sizeClass(Pool<kGranule>::rounded(size));
  auto* b = static_cast<FreeBlock*>(p);
  b->next = c.free;
  c.free = b;
}

}  // namespace

void* ComponentPool::allocate(std::size_t size) { return allocateFrom(componentPool(), size); }
void ComponentPool::release(void* p, std::size_t size) noexcept { releaseTo(componentPool(), p, size); }
void* ObjectPool::allocate(std::size_t size) { return allocateFrom(objectPool(), size); }
void ObjectPool::release(void* p, std::size_t size) noexcept { releaseTo(objectPool(), p, size); }

}  // namespace kl
