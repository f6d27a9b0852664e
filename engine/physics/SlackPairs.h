#pragma once

#include "engine/core/BitCast.h"
#include "engine/core/Math.h"
#include "engine/physics/ContactBook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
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
// The due pairs of a block are tested as its walk finds them, while the walker's own placing
// and block are at hand (in a crowd nearly every walker has one due pair or more each pass,
// among dozens of ranges that stand still and stay in the cache); the pairs begun in the pass
// are tested after the walks. A pair due under both its members is tested once: the later walk
// keeps the watch the test set. Which walk tests a pair does not change its verdict or its
// watches, so the pass's answers are those of testing the due pairs in any order.
// A member told with its place that keeps going forward along a line (a walker on a leg of
// its path) does better against a member standing still: the pair may wait as long as the line
// runs clear of the pair's boundary, which the caller works out (a walker crossing a range on a
// chord is tested at the range's edges, not again and again inside). The leg ends, and every
// pair of the member is due, when the member turns back or strays from the line.
// Cost: per pass, one look at the lowest reading per moved member, a walk of its block when it
// passed it (of the block's floors, and of the lines of watches whose floor it passed), and per
// due pair a test and two watches set. A walking enemy 3 m inside a range is
// tested again after about 3 m of walking, not 180 times; a turret's range, which never moves,
// costs nothing of its own (setting a watch that already says "at the next move" is skipped).
// Data: pair records by id (32 bytes: what a test reads and writes; the serials, read when a pair
// begins, ends or changes, lie apart), with a flat table from the two serials to the id of the
// pairs ended since the last flush; a block of watches per member, with a floor per line of
// them, each record knowing where its two watches are.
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
  /// The same for a member that is placed by a centre and a rotation: its centre went from
  /// `from` to `to`, and it is turned by `turn` now. `offset(at, rotation)` bounds how far any
  /// point of its shape is from where it would be with its centre at `at`, turned by `rotation`.
  /// The shape is symmetric about its centre (a sphere, a capsule, a box).
  /// A member that keeps going one way (a walker on a leg of its path) lets the pairs it has with
  /// still members wait as long as its line runs clear of their boundaries.
  template <class Offset>
  void moved(int slot, double distance, Vec3 from, Vec3 to, Quat turn, Offset&& offset);
  /// Tests the due pairs: `test(slotA, slotB)` returns the Verdict of the pair now (either order).
  /// `run(moving, still, line, reach, overlap, slack)` says how far the member `moving`, on a leg
  /// along the unit vector `line`, may go on with its shape within `reach` of where the straight
  /// move would put it, and the pair keeping its answer `overlap` (0 when it cannot tell; only
  /// asked while `still` stands still). `ahead(slot)` is told of a member a few walks before its
  /// block is walked (to ask for the memory its tests read).
  template <class Test, class Run, class Ahead>
  void settle(Test&& test, Run&& run, Ahead&& ahead);
  template <class Test>
  void settle(Test&& test) {
    settle(
        test, [](int, int, glm::dvec3, double, bool, double) { return 0.0; }, [](int) {});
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
  // A member's watches: per live pair, the odometer reading past which the pair is due (kNever
  // while it waits for a test), and the pair. Apart, so a walk reads only readings, and beside
  // the member's track (the pointers share its cache line). A pair that ends leaves a hole (a
  // reading of kNever, which no walk takes for due) for the next pair the member begins: moving
  // a block's last watch into it instead meant a write to that watch's record, a cache miss for
  // each end of the thousands a pass.
  // Per line of kLine watches, a floor: no reading of the line is below it (it may be below them
  // all, after a reading went up). A walk reads the floors and only the lines whose floor the
  // odometer passed: a walker in a crowd has seventy-odd watches, of which one or two are due.
  class Block {
   public:
    static constexpr std::uint32_t kLine = 16;
    std::uint32_t size() const { return size_; }
    std::uint32_t lines() const { return (size_ + kLine - 1) / kLine; }
    float* dues() { return dues_.get(); }
    const float* dues() const { return dues_.get(); }
    float* floors() { return dues_.get() + capacity_; }
    const float* floors() const { return dues_.get() + capacity_; }
    /// Sets a watch's reading, and its line's floor when it goes below it.
    void set(std::uint32_t at, float due) {
      dues_[at] = due;
      float& floor = floors()[at / kLine];
      if (due < floor) floor = due;
    }
    std::uint32_t* ids() { return ids_.get(); }
    const std::uint32_t* ids() const { return ids_.get(); }
    /// Where the new watch is.
    std::uint32_t add(float due, std::uint32_t id);
    void remove(std::uint32_t at);

   private:
    static constexpr std::uint32_t kNoHole = ~std::uint32_t(0);
    std::unique_ptr<float[]> dues_;         // the readings, then the floors
    std::unique_ptr<std::uint32_t[]> ids_;  // a hole's names the next hole
    std::uint32_t size_ = 0, capacity_ = 0;
    std::uint32_t hole_ = kNoHole;  // the first hole
  };
  // A member on a leg: since the leg began, its centre went only forward along one line, and its
  // shape stayed within `off` of where the same move straight along the line would have put it.
  // A pair tested while the other member stands still may then wait for as long as the line
  // runs clear of the pair's boundary, not only for the pair's distance from it (a walker
  // crossing a range on a chord, not toward its edge, would be tested again and again). The leg
  // ends when the centre turns back, or strays from the line by more than kLane: every pair of
  // the member is due then.
  struct alignas(64) Ray {
    Vec3 anchor{0.f};         // the centre where the leg began
    Vec3 heading{0.f};        // the line's direction (any length)
    Quat turn{1, 0, 0, 0};    // the rotation where the leg began
    double scale = 0.0;       // 1 / |heading|; 0 while on no leg
    double along = 0.0;       // how far along the line the centre is
    float off = 0.f;          // rounded up
    std::uint16_t moves = 0;  // on this leg (counts to a few, no further)
    std::uint16_t rest = 0;   // moves to wait before the next leg
  };
  static_assert(sizeof(Ray) == 64);
  // What a walk and a test read of a member fits one cache line; a move reads the next one too
  // (its leg), which the memory fetches with it.
  struct alignas(128) Track {
    double odometer = 0.0;
    float next = kNever;  // no watch of the block is due before this reading
    std::uint32_t movedPass = 0;
    std::uint32_t moves = 0;  // moves told so far
    bool passed = false;      // listed to walk its block in the next pass
    bool jumped = false;      // moved without a bound since its block was last walked
    float turned = 0.f;       // of its leg (see moved), rounded up
    Block block;
    alignas(64) Ray ray;
  };
  static_assert(sizeof(Track) == 128);
  // The nearest float not below a length from 0 to kLane (its bits count up with it).
  static float upward(double length) {
    float f = static_cast<float>(length);
    if (double(f) < length) f = bitCast<float>(bitCast<std::uint32_t>(f) + 1u);
    return f;
  }
  // How far from its line a member on a leg may stray, and what a pair's wait keeps back for
  // that and for the rounding of the line's sums.
  static constexpr double kLane = 0.0005, kLaneSlop = 1e-6;
  // A leg ended within so many moves is no walk along a line: the member waits so many moves on
  // no leg (its pairs then wait for their distance from touching alone).
  static constexpr std::uint16_t kShortLeg = 8, kRest = 64;
  struct alignas(32) Record {
    std::int32_t slotA = -1, slotB = -1;
    std::uint32_t atA = 0, atB = 0;  // its watches in the members' blocks
    // One more than the member's count of moves when its watch was set to that member's next
    // move; 0 when it was not. While it matches, setting it so again changes nothing.
    std::uint32_t stillA = 0, stillB = 0;
    std::uint32_t tested = 0;  // the pass that last tested it
    bool live : 1 = false;     // found by the broadphase
    bool overlap : 1 = false;
    bool reported : 1 = false;
    bool changed : 1 = false;
    bool ended : 1 = false;
  };
  static_assert(sizeof(Record) == 32);
  // Serials to pair ids, in one array with linear probing. Keys are never 0 (serials start at
  // 1); erasing shifts the rest of the run back, so there are no tombstones.
  class Keys {
   public:
    void add(std::uint64_t key, std::uint32_t id);
    /// The id of `key`, or nullptr.
    const std::uint32_t* find(std::uint64_t key) const;
    void erase(std::uint64_t key);
    bool empty() const { return size_ == 0; }

   private:
    struct Slot {
      std::uint64_t key = 0;
      std::uint32_t id = 0;
    };
    std::size_t home(std::uint64_t key) const {
      return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & (slots_.size() - 1);
    }
    void grow();
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
  };
  // A due watch found by a walk: where it is in the block, and its pair.
  struct Found {
    std::uint32_t at, id;
  };

  static std::uint64_t keyOf(const ContactBook::Pair& p) { return (std::uint64_t(p.a) << 32) | p.b; }
  Track& track(int slot);
  // The odometer's part of a move; `all`: every watch of the member is due.
  void advance(Track& t, int slot, double distance, bool all);
  void endLeg(Ray& ray);
  void watch(Record& r, bool isA, double share);
  void noteChange(std::uint32_t id);
  bool moving(int slot) const;
  // Lists the watches of the member's block that its odometer passed (asking for their records)
  // and sets its lowest reading from the others.
  void scan(int slot, std::vector<Found>& found);
  template <class Test, class Run>
  void test(std::uint32_t id, Test& test, Run& run);

  std::vector<Record> records_;
  std::vector<std::uint64_t> keys_;  // by id: the serials of the pair (keyOf)
  std::vector<std::uint32_t> free_;
  // The pairs ended since the last flush, by serials: only those can begin again with their
  // answer (a proxy made anew). The crowd begins and ends thousands of pairs a pass; a table of
  // every live pair missed the cache on each, where this one holds a pass's ends.
  Keys endedKeys_;
  std::vector<Track> tracks_;
  std::vector<int> passed_;         // members whose odometer passed their block's lowest reading
  std::vector<std::uint32_t> due_;  // begun in this pass; may name a pair twice, or one ended since
  std::vector<Found> found_[2];     // the due watches of the block walked now and of the next
  std::vector<std::uint32_t> changed_, ended_;
  std::uint32_t pass_ = 1;
  std::size_t reported_ = 0;
};

template <class Test, class Run>
void SlackPairs::test(std::uint32_t id, Test& test, Run& run) {
  Record& r = records_[id];
  r.tested = pass_;
  const Verdict v = test(r.slotA, r.slotB);
  if (v.overlap != r.overlap) {
    r.overlap = v.overlap;
    noteChange(id);
  }
  const double slack = v.slack > 0.0 && v.slack < std::numeric_limits<double>::infinity() ? v.slack : 0.0;
  const bool movesA = moving(r.slotA), movesB = moving(r.slotB);
  if (movesA != movesB) {
    // One stands still: the other has it all, and more while it is on a leg: its shape stays
    // within `reach` of the tested one moved straight on along the line, and its odometer
    // counts at least the way it went along the line, so the pair may wait for the run.
    const int mover = movesA ? r.slotA : r.slotB, still = movesA ? r.slotB : r.slotA;
    const Ray& ray = tracks_[static_cast<std::size_t>(mover)].ray;
    double share = slack;
    const double reach = kLane + double(ray.off) + kLaneSlop;
    if (ray.scale > 0.0 && slack > reach) {
      const glm::dvec3 line = glm::dvec3(ray.heading) * ray.scale;
      const double ahead = run(mover, still, line, reach, r.overlap, slack);
      share = std::max(share, ahead);
    }
    watch(r, movesA, share);
    watch(r, !movesA, 0.0);
    return;
  }
  const double shareA = 0.5 * slack;
  watch(r, true, shareA);
  watch(r, false, slack - shareA);
}

template <class Offset>
void SlackPairs::moved(int slot, double distance, Vec3 from, Vec3 to, Quat turn, Offset&& offset) {
  Track& t = track(slot);
  Ray& ray = t.ray;
  const bool bounded = distance < std::numeric_limits<double>::infinity();
  // Far out the sums of the line lose the precision its slop allows for.
  constexpr float kFar = 1e6f;
  const bool near = glm::all(glm::lessThan(glm::abs(to), Vec3(kFar)));
  if (ray.scale > 0.0 && bounded && near) {
    const glm::dvec3 line = glm::dvec3(ray.heading) * ray.scale;
    const double along = glm::dot(glm::dvec3(to) - glm::dvec3(ray.anchor), line);
    if (along >= ray.along) {
      const glm::dvec3 ideal = glm::dvec3(ray.anchor) + along * line;
      const double across = glm::length(glm::dvec3(to) - ideal);  // the centre off the line
      // How far the turn since the leg began took any point of the shape from where the
      // centre's move alone puts it: nothing while the member is turned as it began. Otherwise
      // this move's bound less the centre's own move bounds this move's part of it (a shape is
      // symmetric about its centre: of two opposite points, which moved as the centre did plus
      // and minus the turn's part, the farther went at least the root of the sum of the
      // squares), summed over the moves, and asked of the shape itself when the sum nears the
      // lane (a walker turning toward its way keeps its shape, and the sum only its rounding).
      double turned = 0.0;
      if (!sameBits(turn, ray.turn)) {
        const glm::dvec3 centre = glm::dvec3(to) - glm::dvec3(from);
        const double bound = distance * (1.0 + 1e-9);
        turned = double(t.turned) + std::sqrt(std::max(0.0, bound * bound - glm::dot(centre, centre) * (1.0 - 1e-12)));
        if (across + turned > 0.5 * kLane) turned = double(offset(to, ray.turn));
        turned *= 1.0 + 1e-9;
      }
      const double off = (across + turned) * (1.0 + 1e-9);
      if (off <= kLane) {
        // On the leg still: the odometer takes the move or the way along the line, whichever
        // is more, so that what a pair may go along the line is never more than its reading.
        const double step = std::max(distance, along - ray.along);
        ray.along = along;
        ray.off = upward(off);
        t.turned = upward(turned);
        if (ray.moves < kShortLeg) ++ray.moves;
        advance(t, slot, step, false);
        return;
      }
    }
  }
  if (ray.scale > 0.0) {
    endLeg(ray);
    advance(t, slot, distance, true);
  } else {
    if (ray.rest > 0) --ray.rest;
    advance(t, slot, distance, !bounded);
  }
  // A new leg from here, the way this move went.
  const Vec3 heading = to - from;
  const double length = glm::length(glm::dvec3(heading));
  if (bounded && near && ray.rest == 0 && length > 0.0 && std::isfinite(length) &&
      glm::all(glm::lessThan(glm::abs(from), Vec3(kFar)))) {
    ray.anchor = to;
    ray.heading = heading;
    ray.turn = turn;
    ray.scale = 1.0 / length;
    ray.along = 0.0;
    ray.off = 0.f;
    t.turned = 0.f;
    ray.moves = 0;
  }
}

template <class Test, class Run, class Ahead>
void SlackPairs::settle(Test&& test, Run&& run, Ahead&& ahead) {
  // The walkers lie all over memory: ask for a member's track far ahead, for its block and its
  // placing nearer. Each block is scanned one walk before its tests, so that the records of its
  // due pairs are on their way while the block before it is tested.
  constexpr std::size_t kTrack = 8, kBlock = 4;
  const std::size_t n = passed_.size();
  if (n > 0) scan(passed_[0], found_[0]);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kTrack < n) __builtin_prefetch(&tracks_[static_cast<std::size_t>(passed_[i + kTrack])]);
    if (i + kBlock < n) {
      const int slot = passed_[i + kBlock];
      const Block& b = tracks_[static_cast<std::size_t>(slot)].block;
      const std::size_t lines = std::min<std::size_t>(b.size() / 16 + 1, 16);
      __builtin_prefetch(b.floors(), 1);
      for (std::size_t line = 0; line < lines; ++line) {
        __builtin_prefetch(b.dues() + 16 * line, 1);
        __builtin_prefetch(b.ids() + 16 * line);
      }
      ahead(slot);
    }
    if (i + 1 < n) scan(passed_[i + 1], found_[(i + 1) & 1]);
    std::vector<Found>& found = found_[i & 1];
    Track& t = tracks_[static_cast<std::size_t>(passed_[i])];
    for (const Found& f : found) {
      // A pair tested from its other member's walk in this pass keeps the watch that test set.
      if (records_[f.id].tested != pass_) this->test(f.id, test, run);
      const float due = t.block.dues()[f.at];
      t.next = std::min(t.next, due);
      t.block.set(f.at, due);
    }
    found.clear();
  }
  passed_.clear();
  // The pairs begun in this pass.
  constexpr std::size_t kRecord = 16, kMembers = 8;
  const std::size_t m = due_.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (i + kRecord < m) __builtin_prefetch(&records_[due_[i + kRecord]]);
    if (i + kMembers < m) {
      const Record& r = records_[due_[i + kMembers]];
      __builtin_prefetch(&tracks_[static_cast<std::size_t>(r.slotA)]);
      __builtin_prefetch(&tracks_[static_cast<std::size_t>(r.slotB)]);
      ahead(r.slotA);
      ahead(r.slotB);
    }
    const std::uint32_t id = due_[i];
    const Record& r = records_[id];
    if (!r.live || r.tested == pass_) continue;  // ended, or already tested in this pass
    this->test(id, test, run);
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
    const std::uint64_t key = keys_[id];
    out(ContactBook::Pair{std::uint32_t(key >> 32), std::uint32_t(key), r.slotA, r.slotB}, bool(r.reported));
  }
  changed_.clear();
  for (const std::uint32_t id : ended_) {
    Record& r = records_[id];
    r.ended = false;
    endedKeys_.erase(keys_[id]);
    if (r.live) continue;  // found again in the same pass
    free_.push_back(id);
  }
  ended_.clear();
}

}  // namespace kl
