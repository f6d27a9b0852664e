#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kl {

// Design note: trigger and contact bookkeeping.
// Requirements: a collider entering or leaving a trigger volume, and two solid colliders
// starting to touch, are reported once each, after the step, in an order that depends only on
// what happened (not on memory addresses or hash order). Disabling or removing a collider ends
// its overlaps silently, and a collider enabled again is new: it enters afresh.
// Assumptions: every collider registration gets a serial number that is never reused; the world
// tells which serials are still registered. A pair is oriented: `a` is the one notified first
// (the trigger, or the lower serial when both or neither are triggers).
// Algorithm: after each step the world lists the pairs that truly overlap now (Bullet contact
// points with distance < 0, so a box-shaped broadphase overlap near a sphere's corner does not
// count). The list is sorted and merged with the previous pass's sorted list: pairs only in the
// new list entered, pairs only in the old one left unless one side is no longer registered (then
// they vanish). Cost: O(k log k) for k overlapping pairs.
// Data: two sorted vectors per kind (trigger overlaps, solid contacts), swapped each pass.
class ContactBook {
 public:
  enum class Change : std::uint8_t { Left, Entered, Touched };
  struct Pair {
    std::uint32_t a = 0, b = 0;  // registration serials
    std::int32_t slotA = -1, slotB = -1;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool sameAs(const Pair& o) const { return a == o.a && b == o.b; }
  };
  struct Event {
    Change change;
    Pair pair;
  };

  /// Records a pair that overlaps in this pass (each pair at most once per pass).
  void addTrigger(const Pair& p) { triggers_.push_back(p); }
  void addContact(const Pair& p) { contacts_.push_back(p); }

  /// Closes the pass: appends leaves, then enters, then contact starts, each in pair order.
  /// `alive(serial, slot)` says whether that registration still exists.
  template <class Alive>
  void endPass(Alive&& alive, std::vector<Event>& out) {
    diff(previousTriggers_, triggers_, alive, out, true);
    diff(previousContacts_, contacts_, alive, out, false);
  }

  /// Forgets everything (a new scene).
  void clear() {
    triggers_.clear();
    contacts_.clear();
    previousTriggers_.clear();
    previousContacts_.clear();
  }
  std::size_t triggerOverlaps() const { return previousTriggers_.size(); }

 private:
  template <class Alive>
  static void diff(std::vector<Pair>& before, std::vector<Pair>& now, Alive& alive, std::vector<Event>& out,
                   bool triggers);

  std::vector<Pair> triggers_, contacts_;
  std::vector<Pair> previousTriggers_, previousContacts_;
};

template <class Alive>
void ContactBook::diff(std::vector<Pair>& before, std::vector<Pair>& now, Alive& alive, std::vector<Event>& out,
                       bool triggers) {
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end(), [](const Pair& x, const Pair& y) { return x.sameAs(y); }), now.end());
  std::vector<Event> entered;
  std::size_t i = 0, j = 0;
  while (i < before.size() || j < now.size()) {
    if (j == now.size() || (i < before.size() && before[i] < now[j])) {
      const Pair& p = before[i++];
      if (triggers && alive(p.a, p.slotA) && alive(p.b, p.slotB)) out.push_back({Change::Left, p});
    } else if (i == before.size() || now[j] < before[i]) {
      entered.push_back({triggers ? Change::Entered : Change::Touched, now[j++]});
    } else {
      ++i;
      ++j;
    }
  }
  out.insert(out.end(), entered.begin(), entered.end());
  before.swap(now);
  now.clear();
}

}  // namespace kl
