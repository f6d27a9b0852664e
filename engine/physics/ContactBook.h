#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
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
// Algorithm: after each step the world reports the pairs that truly overlap now (Bullet contact
// points with distance < 0, so a box-shaped broadphase overlap near a sphere's corner does not
// count). The book keeps the overlapping pairs in a persistent set: a reported pair is stamped
// with the pass number, and one that was not in the set has entered. At the end of the
// pass one sweep over the set drops the pairs left unstamped: they left, unless one side is no
// longer registered (then they vanish). Only the pairs that changed are sorted, so notices come
// in pair order. Cost: O(k) for k overlapping pairs plus O(c) for c changes (a counting sort on
// the bits of their serials that differ, see sortPairs); a sort of
// every pair each pass (the first form) took a fifth of a 10,000-enemy frame. Pairs the world
// keeps itself between passes (SlackPairs) are told only when they change (triggerChanged).
// Data: one set per kind (trigger overlaps, solid contacts), a short list per registration slot.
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

  /// Records a pair that overlaps in this pass (a pair recorded twice in a pass counts once).
  void addTrigger(const Pair& p) {
    if (triggers_.mark(p, pass_)) enteredTriggers_.push_back(p);
  }
  void addContact(const Pair& p) {
    if (contacts_.mark(p, pass_)) enteredContacts_.push_back(p);
  }
  /// A trigger pair kept outside the book (never also recorded with addTrigger) started or
  /// stopped overlapping in this pass: told in the same order as the book's own.
  void triggerChanged(const Pair& p, bool entered) { (entered ? enteredTriggers_ : leftTriggers_).push_back(p); }

  /// Closes the pass: appends leaves, then enters, then contact starts, each in pair order.
  /// `alive(serial, slot)` says whether that registration still exists.
  template <class Alive>
  void endPass(Alive&& alive, std::vector<Event>& out);

  /// Forgets everything (a new scene).
  void clear() {
    triggers_.clear();
    contacts_.clear();
    enteredTriggers_.clear();
    enteredContacts_.clear();
    leftTriggers_.clear();
  }
  std::size_t triggerOverlaps() const { return triggers_.size(); }

  /// Sorts `pairs` into pair order (stable), using `scratch` for room. A step's changes run into
  /// the thousands beside a crowd, and std::sort of them was a percent of the frame: their
  /// serials span a narrow range, so a few counting passes over the bits that differ do it.
  static void sortPairs(std::vector<Pair>& pairs, std::vector<Pair>& scratch);

 private:
  // The pairs overlapping now, each with the last pass that reported it, listed under the
  // registration slot of their `b` side. The world reports pairs collider by collider (an enemy
  // and the few ranges around it), so a pass walks these lists nearly in order; a hash set of
  // all pairs missed the cache on almost every lookup. Each list is kept in the order its pairs
  // were last reported: a pass moves every pair it reports to the front, behind those reported
  // before it in the same pass, so a pass that reports them in the same order as the last finds
  // each at once instead of scanning the list (an enemy in a crowd of turrets sits in dozens of
  // ranges), and the pairs it did not report are the tail.
  class PairSet {
   public:
    /// Stamps `p` with `pass`; true when it was not in the set.
    bool mark(const Pair& p, std::uint32_t pass);
    /// Removes every pair not stamped with `pass`, appending it to `gone`.
    void sweep(std::uint32_t pass, std::vector<Pair>& gone);
    void clear() {
      bySlot_.clear();
      count_ = 0;
    }
    std::size_t size() const { return count_; }

   private:
    struct List {
      std::vector<Pair> pairs;
      std::uint32_t pass = 0;      // the pass `reported` counts for
      std::uint32_t reported = 0;  // pairs at the front reported in that pass
    };
    std::vector<List> bySlot_;
    std::size_t count_ = 0;
  };

  PairSet triggers_, contacts_;
  std::vector<Pair> enteredTriggers_, enteredContacts_, leftTriggers_, gone_, scratch_;
  std::uint32_t pass_ = 1;
};

inline bool ContactBook::PairSet::mark(const Pair& p, std::uint32_t pass) {
  const std::size_t slot = static_cast<std::size_t>(p.slotB);
  if (slot >= bySlot_.size()) bySlot_.resize(slot + 1);
  List& list = bySlot_[slot];
  if (list.pass != pass) {
    list.pass = pass;
    list.reported = 0;
  }
  std::vector<Pair>& pairs = list.pairs;
  const std::size_t front = list.reported;
  for (std::size_t i = front; i < pairs.size(); ++i)
    if (pairs[i].sameAs(p)) {
      std::swap(pairs[i], pairs[front]);
      ++list.reported;
      return false;
    }
  for (std::size_t i = 0; i < front; ++i)  // reported twice in one pass
    if (pairs[i].sameAs(p)) return false;
  pairs.push_back(p);
  std::swap(pairs.back(), pairs[front]);
  ++list.reported;
  ++count_;
  return true;
}

inline void ContactBook::PairSet::sweep(std::uint32_t pass, std::vector<Pair>& gone) {
  for (List& list : bySlot_) {
    const std::size_t keep = list.pass == pass ? list.reported : 0;
    gone.insert(gone.end(), list.pairs.begin() + static_cast<std::ptrdiff_t>(keep), list.pairs.end());
    count_ -= list.pairs.size() - keep;
    list.pairs.resize(keep);
  }
}

inline void ContactBook::sortPairs(std::vector<Pair>& pairs, std::vector<Pair>& scratch) {
  const std::size_t n = pairs.size();
  if (n < 64) {  // a few: by insertion
    for (std::size_t i = 1; i < n; ++i) {
      const Pair p = pairs[i];
      std::size_t j = i;
      for (; j > 0 && p < pairs[j - 1]; --j) pairs[j] = pairs[j - 1];
      pairs[j] = p;
    }
    return;
  }
  std::uint32_t loA = pairs[0].a, hiA = loA, loB = pairs[0].b, hiB = loB;
  for (const Pair& p : pairs) {
    loA = std::min(loA, p.a);
    hiA = std::max(hiA, p.a);
    loB = std::min(loB, p.b);
    hiB = std::max(hiB, p.b);
  }
  // The key keeps only the bits that differ: a's offset above b's.
  const int bBits = std::bit_width(hiB - loB);
  const int bits = bBits + std::bit_width(hiA - loA);
  const auto key = [&](const Pair& p) { return (std::uint64_t(p.a - loA) << bBits) | std::uint64_t(p.b - loB); };
  constexpr int kDigit = 8;
  const int passes = (bits + kDigit - 1) / kDigit;
  std::array<std::array<std::uint32_t, 1u << kDigit>, 8> counts{};
  for (const Pair& p : pairs) {
    const std::uint64_t k = key(p);
    for (int d = 0; d < passes; ++d) ++counts[std::size_t(d)][(k >> (d * kDigit)) & 0xFF];
  }
  scratch.resize(n);
  std::vector<Pair>* from = &pairs;
  std::vector<Pair>* to = &scratch;
  for (int d = 0; d < passes; ++d) {
    auto& count = counts[std::size_t(d)];
    if (std::find(count.begin(), count.end(), n) != count.end()) continue;  // one digit for all
    std::uint32_t at = 0;
    for (std::uint32_t& c : count) at += std::exchange(c, at);
    for (const Pair& p : *from) (*to)[count[(key(p) >> (d * kDigit)) & 0xFF]++] = p;
    std::swap(from, to);
  }
  if (from != &pairs) pairs.swap(scratch);
}

template <class Alive>
void ContactBook::endPass(Alive&& alive, std::vector<Event>& out) {
  gone_.clear();
  triggers_.sweep(pass_, gone_);
  gone_.insert(gone_.end(), leftTriggers_.begin(), leftTriggers_.end());
  leftTriggers_.clear();
  sortPairs(gone_, scratch_);
  for (const Pair& p : gone_)
    if (alive(p.a, p.slotA) && alive(p.b, p.slotB)) out.push_back({Change::Left, p});
  sortPairs(enteredTriggers_, scratch_);
  for (const Pair& p : enteredTriggers_) out.push_back({Change::Entered, p});
  enteredTriggers_.clear();

  gone_.clear();
  contacts_.sweep(pass_, gone_);  // contacts end without notices
  sortPairs(enteredContacts_, scratch_);
  for (const Pair& p : enteredContacts_) out.push_back({Change::Touched, p});
  enteredContacts_.clear();
  ++pass_;
}

}  // namespace kl
