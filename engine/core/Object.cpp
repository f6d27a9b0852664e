#include "engine/core/Object.h"

namespace kl {
namespace {

// The handle table. Slots are reused through a free list; a slot's generation rises every time
// it is released, so stale handles never resolve to the slot's next tenant.
using Slot = detail::HandleSlot;

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays unused: index 0 means "no slot"
  std::uint32_t freeHead = 0;
  std::size_t live = 0;
  std::int32_t nextInstanceId = 1;
};

Table& table() {
  // Never destroyed: objects may go during static teardown, and resolve reads the slots inline.
  static Table* t = new Table;
  return *t;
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
    detail::handleSlots = t.slots.data();
    detail::handleSlotCount = static_cast<std::uint32_t>(t.slots.size());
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

std::size_t Object::liveCount() { return table().live; }

}  // namespace kl
