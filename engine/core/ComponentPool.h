#pragma once

#include <cstddef>

namespace kl {

// Design note: component memory.
// Per-frame hooks walk components in creation order. Allocated one by one from the general
// heap, components of a scene end up interleaved with their (much larger) scene objects, and
// the walk then pays a cache miss per component. The pool serves components from slabs per
// 16-byte size class, so components made one after another lie next to each other whatever
// else is allocated in between. Freed blocks go to a per-class free list. The engine is
// single-threaded: components are made and freed on the main thread only. Builds with
// AddressSanitizer use the general heap so the sanitizer sees every block.
class ComponentPool {
 public:
  static void* allocate(std::size_t size);
  static void release(void* p, std::size_t size) noexcept;
};

// Scene objects come from slabs of their own, in whole cache lines: each object starts a line,
// so the line GameObject keeps its hot fields on is the same line of every object, and the
// objects a prefab's copy makes one after another (an enemy's root, body and health bar) lie
// side by side instead of among their names, lists and components.
class ObjectPool {
 public:
  static void* allocate(std::size_t size);
  static void release(void* p, std::size_t size) noexcept;
};

}  // namespace kl
