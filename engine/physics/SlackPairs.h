#pragma once

#include "engine/physics/ContactBook.h"

#include <algorithm>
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
// still (a turret's range never moves), half each otherwise, and sets the pair's watch under
// each member to the odometer reading where its share runs out. A member keeps one watch per
// pair in one block, and the lowest reading among them: a move that passes it walks the block
// and hands on the pairs whose reading it passed (they are due, and the next pass tests them
// again). A share of 0 sets the reading to where the odometer stands: any move makes it due.
// Readings are floats rounded down: a pair may come due a little early, never late, and an
// extra test gives the same answer. Pairs are found and lost by the broadphase (begin and end);
// a pair ended and begun again in one pass (a proxy made anew) keeps its answer.
// Cost: per pass, one look at the lowest reading per moved member, a walk of its block when it
// passed it, and per due pair a test and two watches set. A walking enemy 3 m inside a range is
// tested again after about 3 m of walking, not 180 times; a turret's range, which never moves,
// costs nothing of its own (setting a watch that already says "at the next move" is skipped).
// Data: pair records by id, with a map from the two serials to the id; a block of watches per
// member, each record knowing where its two watches are.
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
  /// `ahead(slotA, slotB)` is told of a pair a few places before its test (to ask for the memory
  /// the test reads).
  template <class Test, class Ahead>
  void settle(Test&& test, Ahead&& ahead);
  template <class Test>
  void settle(Test&& test) {
    settle(test, [](int, int) {});
  }
  /// Hands every pair whose answer changed since the last flush to `out(pair, entered)`, and
  /// drops the pairs that ended.
  template <class Out>
  void flush(Out&& out);
  /// Every overlapping pair is new again (the book forgot them).
  void forgetReported();
  /// Pairs that overlap, as last flushed.
  std::size_t overlapping() const { return reported_; }

 private:
  static constexpr float kNever = std::numeric_limits<float>::infinity();
  // What a move and a test read of a member fits one cache line (the pairs of its watches, read
  // only for the due ones, lie beyond).
  struct alignas(64) Track {
    double odometer = 0.0;
    float next = kNever;  // no watch of the block is due before this reading
    std::uint32_t movedPass = 0;
    std::uint32_t moves = 0;  // moves told so far
    bool passed = false;      // listed to walk its block in the next pass
    bool jumped = false;      // moved without a bound since its block was last walked
    // A watch per live pair of this member: the odometer reading past which the pair is due
    // (kNever while it waits for a test), and the pair. Apart, so a walk reads only readings.
    std::vector<float> dues;
    std::vector<std::uint32_t> ids;
  };
  struct Record {
    ContactBook::Pair pair;
    std::uint32_t atA = 0, atB = 0;  // its watches in the members' blocks
    // One more than the member's count of moves when its watch was set to that member's next
    // move; 0 when it was not. While it matches, setting it so again changes nothing.
    std::uint32_t stillA = 0, stillB = 0;
    std::uint32_t tested = 0;  // the pass that last tested it
    bool live = false;         // found by the broadphase
    bool overlap = false, reported = false;
    bool changed = false, ended = false;
  };

  static std::uint64_t keyOf(const ContactBook::Pair& p) { return (std::uint64_t(p.a) << 32) | p.b; }
  Track& track(int slot);
  void watch(Record& r, int slot, double share);
  void unwatch(int slot, std::uint32_t at);
  void noteChange(std::uint32_t id);
  bool moving(int slot) const;
  void walk(Track& t);

  std::vector<Record> records_;
  std::vector<std::uint32_t> free_;
  std::unordered_map<std::uint64_t, std::uint32_t> byKey_;
  std::vector<Track> tracks_;
  std::vector<int> passed_;         // members whose odometer passed their block's lowest reading
  std::vector<std::uint32_t> due_;  // may name a pair twice, or one ended since
  std::vector<std::uint32_t> changed_, ended_;
  std::uint32_t pass_ = 1;
  std::size_t reported_ = 0;
};

template <class Test, class Ahead>
void SlackPairs::settle(Test&& test, Ahead&& ahead) {
  // Due pairs are scattered over the records, their members and their blocks: ask for the
  // record far ahead, for what it names nearer, for the watches nearer still.
  constexpr std::size_t kBlock = 8, kRecord = 16, kMembers = 8, kWatches = 4;
  for (std::size_t i = 0; i < passed_.size(); ++i) {
    if (i + kBlock < passed_.size()) {
      const Track& t = tracks_[static_cast<std::size_t>(passed_[i + kBlock])];
      const std::size_t lines = std::min<std::size_t>(t.dues.size() / 16 + 1, 16);
      for (std::size_t line = 0; line < lines; ++line) {
        __builtin_prefetch(t.dues.data() + 16 * line, 1);
        __builtin_prefetch(t.ids.data() + 16 * line);
      }
    }
    if (i + 2 * kBlock < passed_.size())
      __builtin_prefetch(&tracks_[static_cast<std::size_t>(passed_[i + 2 * kBlock])]);
    walk(tracks_[static_cast<std::size_t>(passed_[i])]);
  }
  passed_.clear();
  const std::size_t n = due_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kRecord < n) __builtin_prefetch(&records_[due_[i + kRecord]]);
    if (i + kMembers < n) {
      const Record& r = records_[due_[i + kMembers]];
      __builtin_prefetch(&tracks_[static_cast<std::size_t>(r.pair.slotA)]);
      __builtin_prefetch(&tracks_[static_cast<std::size_t>(r.pair.slotB)]);
      ahead(r.pair.slotA, r.pair.slotB);
    }
    if (i + kWatches < n) {
      // Only a moving member's watch: a still one's is seldom written (see watch()).
      const Record& r = records_[due_[i + kWatches]];
      const Track& a = tracks_[static_cast<std::size_t>(r.pair.slotA)];
      const Track& b = tracks_[static_cast<std::size_t>(r.pair.slotB)];
      if (r.live && a.movedPass + 1 >= pass_) __builtin_prefetch(a.dues.data() + r.atA, 1);
      if (r.live && b.movedPass + 1 >= pass_) __builtin_prefetch(b.dues.data() + r.atB, 1);
    }
    const std::uint32_t id = due_[i];
    Record& r = records_[id];
    if (!r.live || r.tested == pass_) continue;  // ended, or already tested in this pass
    r.tested = pass_;
    const Verdict v = test(r.pair.slotA, r.pair.slotB);
    if (v.overlap != r.overlap) {
      r.overlap = v.overlap;
      noteChange(id);
    }
    const double slack = v.slack > 0.0 && v.slack < std::numeric_limits<double>::infinity() ? v.slack : 0.0;
    const bool movesA = moving(r.pair.slotA), movesB = moving(r.pair.slotB);
    const double shareA = movesA == movesB ? 0.5 * slack : movesA ? slack : 0.0;
    watch(r, r.pair.slotA, shareA);
    watch(r, r.pair.slotB, slack - shareA);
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
    free_.push_back(id);
  }
  ended_.clear();
}

}  // namespace kl
