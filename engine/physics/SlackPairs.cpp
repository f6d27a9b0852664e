#include "engine/physics/SlackPairs.h"

#include <algorithm>
#include <cmath>

namespace kl {

namespace {

// The nearest float not above `reading` (a reading is never negative): a watch rounded so
// comes due no later than the reading itself.
float downward(double reading) {
  if (!(reading < double(std::numeric_limits<float>::max()))) return std::numeric_limits<float>::max();
  float f = static_cast<float>(reading);
  if (double(f) > reading) f = std::nextafter(f, 0.f);
  return f;
}

}  // namespace

SlackPairs::Track& SlackPairs::track(int slot) {
  const std::size_t s = static_cast<std::size_t>(slot);
  if (s >= tracks_.size()) tracks_.resize(s + 1);
  return tracks_[s];
}

bool SlackPairs::moving(int slot) const {
  // Moved in this pass or the last: a walker moves every pass, a turret's range never.
  const Track& t = tracks_[static_cast<std::size_t>(slot)];
  return t.movedPass != 0 && t.movedPass + 1 >= pass_;
}

std::uint32_t SlackPairs::begin(const ContactBook::Pair& pair) {
  std::uint32_t id;
  const std::uint64_t key = keyOf(pair);
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    id = it->second;  // ended earlier in this pass: the same pair, its answer stands
  } else {
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
    } else {
      id = static_cast<std::uint32_t>(records_.size());
      records_.emplace_back();
    }
    records_[id] = Record{};
    byKey_.emplace(key, id);
  }
  track(pair.slotA);
  track(pair.slotB);  // both made before either block is taken (making one may move the other)
  Track& a = tracks_[static_cast<std::size_t>(pair.slotA)];
  Track& b = tracks_[static_cast<std::size_t>(pair.slotB)];
  Record& r = records_[id];
  r.pair = pair;
  r.live = true;
  r.stillA = r.stillB = 0;
  r.atA = static_cast<std::uint32_t>(a.dues.size());
  a.dues.push_back(kNever);
  a.ids.push_back(id);
  r.atB = static_cast<std::uint32_t>(b.dues.size());
  b.dues.push_back(kNever);
  b.ids.push_back(id);
  due_.push_back(id);
  return id;
}

void SlackPairs::unwatch(int slot, std::uint32_t at) {
  // The block's last watch takes its place; the block's lowest reading stays a bound.
  Track& t = tracks_[static_cast<std::size_t>(slot)];
  const std::size_t last = t.dues.size() - 1;
  if (at != last) {
    t.dues[at] = t.dues[last];
    t.ids[at] = t.ids[last];
    Record& moved = records_[t.ids[at]];
    (moved.pair.slotA == slot ? moved.atA : moved.atB) = at;
  }
  t.dues.pop_back();
  t.ids.pop_back();
}

void SlackPairs::end(std::uint32_t id) {
  Record& r = records_[id];
  if (!r.live) return;
  r.live = false;
  unwatch(r.pair.slotA, r.atA);
  unwatch(r.pair.slotB, r.atB);
  if (r.overlap) {
    r.overlap = false;
    noteChange(id);
  }
  if (!r.ended) {
    r.ended = true;
    ended_.push_back(id);
  }
}

void SlackPairs::noteChange(std::uint32_t id) {
  Record& r = records_[id];
  if (r.changed) return;
  r.changed = true;
  changed_.push_back(id);
}

void SlackPairs::watch(Record& r, int slot, double share) {
  Track& t = tracks_[static_cast<std::size_t>(slot)];
  const bool isA = r.pair.slotA == slot;
  std::uint32_t& still = isA ? r.stillA : r.stillB;
  double reading = t.odometer + share;
  if (!(share > 0.0)) {
    // A turret's range is the still member of every pair it has, and the walkers' moves test
    // those pairs again and again: its watch already says "at its next move".
    if (still == t.moves + 1) return;
    still = t.moves + 1;
    reading = t.odometer;
  } else {
    still = 0;
  }
  const float due = downward(reading);
  t.dues[isA ? r.atA : r.atB] = due;
  if (due < t.next) t.next = due;
}

void SlackPairs::moved(int slot, double distance) {
  // Only the odometer here: the blocks of the members that passed their lowest reading are
  // walked together when the pass settles, each asked for ahead of its walk.
  Track& t = track(slot);
  t.movedPass = pass_;
  ++t.moves;
  if (!(distance < std::numeric_limits<double>::infinity())) {
    t.jumped = true;
  } else {
    // Strictly forward even for a move too small to add anything: a share of 0 means any move.
    t.odometer = std::max(t.odometer + distance * (1.0 + 1e-9), std::nextafter(t.odometer, 1e300));
    if (!(t.next < t.odometer)) return;
  }
  if (t.passed) return;
  t.passed = true;
  passed_.push_back(slot);
}

void SlackPairs::walk(Track& t) {
  // Every watch the odometer passed is due; a jump makes all of them due.
  t.passed = false;
  if (t.jumped) {
    t.jumped = false;
    for (std::size_t i = 0; i < t.dues.size(); ++i) {
      if (t.dues[i] == kNever) continue;  // already due
      due_.push_back(t.ids[i]);
      t.dues[i] = kNever;
    }
    t.next = kNever;
    return;
  }
  // The smallest float not below the odometer: a float reading is below one exactly when it is
  // below the other.
  float odometer = static_cast<float>(std::min(t.odometer, double(std::numeric_limits<float>::max())));
  if (double(odometer) < t.odometer) odometer = std::nextafter(odometer, kNever);
  // The lowest reading not passed, over the readings alone and without branches; then the few
  // passed ones.
  float* dues = t.dues.data();
  const std::size_t n = t.dues.size();
  float lowest = kNever;
  for (std::size_t i = 0; i < n; ++i) lowest = std::min(lowest, dues[i] < odometer ? kNever : dues[i]);
  for (std::size_t i = 0; i < n; ++i)
    if (dues[i] < odometer) {
      due_.push_back(t.ids[i]);
      dues[i] = kNever;
    }
  t.next = lowest;
}

void SlackPairs::forgetReported() {
  for (std::uint32_t id = 0; id < records_.size(); ++id) {
    Record& r = records_[id];
    r.reported = false;
    if (r.live && r.overlap) noteChange(id);
  }
  reported_ = 0;
}

}  // namespace kl
