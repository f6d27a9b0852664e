#pragma once

#include "engine/physics/ContactBook.h"

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace kl {

// Design note: trigger pairs tested only when their answer may have changed.
// Requirements: a crowd of 10,000 enemies stands in 200 turret ranges, 450,000 pairs that
// overlap; testing each of them every step costs more than the rest of the frame. The answers,
// and the step each answer changes in, must stay exactly those of testing every pair every step.
// Assumptions: the caller's test of a pair also says how far its two members may move, together,
// before the answer could change (its slack: the distance to the boundary less the rounding
// margin of the test); every move of a member is told with a bound on how far any point of its
// shape moved (a teleport or a change of shape is an unbounded move).
// Algorithm: each member keeps an odometer, the sum of the bounds of its moves (by the triangle
// inequality the true distance from where it was at a test is never more). A test splits the
// pair's slack between its members, all of it to the one that is moving when the other stands
// still (a turret's range never moves), half each otherwise, and files the pair under each
// member at the odometer reading where its share runs out, in a min-heap. A member's move pops
// the pairs whose reading it passed: they are due, and the next pass tests them again. A share
// of 0 makes any move of that member due. Pairs are found and lost by the broadphase (begin and
// end); a pair ended and begun again in one pass (a proxy made anew) keeps its answer.
// Cost: per pass, one heap look per moved member plus O(log n) per due pair; a walking enemy
// 3 m inside a range is tested again after about 3 m of walking, not 180 times.
// Data: pair records by id, with a map from the two serials to the id; a heap per slot.
class SlackPairs {
 public:
  struct Verdict {
    bool overlap = false;
    double slack = 0.0;  // how far the members may move together with the same answer
  };

  /// The broadphase found a pair (as the book sees it: serials and slots). Returns its id; it is
  /// due at once.
  std::uint32_t begin(const ContactBook::Pair& pair);
  /// The pair's members drifted apart (or one went): it stops overlapping in this pass.
  void end(std::uint32_t id);
  /// The member in `slot` moved no point of its shape farther than `distance` (infinity for a
  /// teleport or a new shape).
  void moved(int slot, double distance);
  /// Tests the due pairs: `test(slotA, slotB)` returns the Verdict of the pair now (either order).
  template <class Test>
  void settle(Test&& test);
  /// Hands every pair whose answer changed since the last flush to `out(pair, entered)`, and
  /// drops the pairs that ended.
  template <class Out>
  void flush(Out&& out);
  /// Every overlapping pair is new again (the book forgot them).
  void forgetReported();
  /// Pairs that overlap, as last flushed.
  std::size_t overlapping() const { return reported_; }

 private:
  struct Watch {
    double due;  // the odometer reading past which the pair is due
    std::uint32_t id, version;
  };
  struct Call {
    std::uint32_t id, version;  // stale once the pair was tested again or ended
  };
  struct Still {
    std::uint32_t id, birth;  // stale once the record holds another pair
  };
  struct Track {
    double odometer = 0.0;
    double next = std::numeric_limits<double>::infinity();  // the heap's first reading
    std::uint32_t movedPass = 0;
    std::uint32_t pairs = 0;   // live pairs filed under it
    std::vector<Watch> heap;   // pairs with a share of its move
    std::vector<Still> still;  // pairs due at its first move (a share of 0)
  };
  struct Record {
    ContactBook::Pair pair;
    std::uint32_t version = 0, birth = 0;
    bool live = false;  // found by the broadphase
    bool overlap = false, reported = false;
    bool changed = false, ended = false;
    bool stillA = false, stillB = false;  // listed in that member's still list
  };

  static std::uint64_t keyOf(const ContactBook::Pair& p) { return (std::uint64_t(p.a) << 32) | p.b; }
  Track& track(int slot);
  void file(int slot, double share, std::uint32_t id);
  void noteChange(std::uint32_t id);
  bool moving(int slot) const;
  void wake(Track& t, int slot);

  std::vector<Record> records_;
  std::vector<std::uint32_t> free_;
  std::unordered_map<std::uint64_t, std::uint32_t> byKey_;
  std::vector<Track> tracks_;
  std::vector<Call> due_;
  std::vector<std::uint32_t> changed_, ended_;
  std::uint32_t pass_ = 1;
  std::size_t reported_ = 0;
};

template <class Test>
void SlackPairs::settle(Test&& test) {
  // Due pairs are scattered over the records: ask for a few ahead while testing one.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < due_.size(); ++i) {
    if (i + kAhead < due_.size()) __builtin_prefetch(&records_[due_[i + kAhead].id]);
    const Call call = due_[i];
    Record& r = records_[call.id];
    if (!r.live || r.version != call.version) continue;  // ended, or already tested in this pass
    const Verdict v = test(r.pair.slotA, r.pair.slotB);
    if (v.overlap != r.overlap) {
      r.overlap = v.overlap;
      noteChange(call.id);
    }
    const double slack = v.slack > 0.0 && v.slack < std::numeric_limits<double>::infinity() ? v.slack : 0.0;
    const bool movesA = moving(r.pair.slotA), movesB = moving(r.pair.slotB);
    const double shareA = movesA == movesB ? 0.5 * slack : movesA ? slack : 0.0;
    ++r.version;
    file(r.pair.slotA, shareA, call.id);  // both tracks were made by begin()
    file(r.pair.slotB, slack - shareA, call.id);
  }
  due_.clear();
  ++pass_;
}

template <class Out>
void SlackPairs::flush(Out&& out) {
  for (const std::uint32_t id : changed_) {
    Record& r = records_[id];
    r.changed = false;
    if (r.overlap == r.reported) continue;
    r.reported = r.overlap;
    if (r.reported)
      ++reported_;
    else
      --reported_;
    out(r.pair, r.reported);
  }
  changed_.clear();
  for (const std::uint32_t id : ended_) {
    Record& r = records_[id];
    r.ended = false;
    if (r.live) continue;  // found again in the same pass
    byKey_.erase(keyOf(r.pair));
    ++r.version;
    ++r.birth;
    free_.push_back(id);
  }
  ended_.clear();
}

}  // namespace kl
