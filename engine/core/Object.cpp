#include "engine/core/Object.h"

namespace kl {
namespace {

// The handle table. Slots are reused through a free list; a slot's generation rises every time
// it is released, so stale handles never resolve to the slot's next tenant.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays unused: index 0 means "no slot"
  std::uint32_t freeHead = 0;
  std::size_t live = 0;
  std::int32_t nextInstanceId = 1;
};

Table& table() {
  static Table t;
  return t;
}

Handle acquire(Object* o) {
  Table& t = table();
  std::uint32_t index;
  if (t.freeHead != 0) {
    index = t.freeHead;
    t.freeHead = t.slots[index].nextFree;
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& s = t.slots[index];
  s.object = o;
  ++t.live;
  return Handle{index, s.generation};
}

void release(Handle h) {
  Table& t = table();
  Slot& s = t.slots[h.index];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  s.nextFree = t.freeHead;
  t.freeHead = h.index;
  --t.live;
}

}  // namespace

Object::Object() : handle_(acquire(this)), instanceId_(table().nextInstanceId++) {}

Object::Object(const Object&) : Object() {}

Object::~Object() { retire(); }

void Object::retire() {
  if (!alive_) return;
  alive_ = false;
  release(handle_);
}

Object* Object::resolve(Handle h) {
  const Table& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace kl
