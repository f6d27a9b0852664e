#include "engine/physics/SlackPairs.h"

#include "engine/core/BitCast.h"

#include <algorithm>
#include <cmath>

namespace kl {

namespace {

// The float next to a positive finite one, toward 0 or toward infinity: for such floats the
// bits count up with the value (std::nextafter is a call into the maths library, made for a
// good share of the watches set).
float below(float f) { return bitCast<float>(bitCast<std::uint32_t>(f) - 1u); }
float above(float f) { return bitCast<float>(bitCast<std::uint32_t>(f) + 1u); }

// The nearest float not above `reading` (a reading is never negative): a watch rounded so
// comes due no later than the reading itself.
float downward(double reading) {
  if (!(reading < double(std::numeric_limits<float>::max()))) return std::numeric_limits<float>::max();
  float f = static_cast<float>(reading);
  if (double(f) > reading) f = below(f);  // f > reading >= 0
  return f;
}

}  // namespace

std::uint32_t SlackPairs::Block::add(float due, std::uint32_t id) {
  std::uint32_t at = hole_;
  if (at != kNoHole) {
    hole_ = ids_[at];
  } else {
    if (size_ == capacity_) {
      const std::uint32_t grown = capacity_ < 8 ? 8 : 2 * capacity_;
      const std::uint32_t lines = (grown + kLine - 1) / kLine;
      auto dues = std::make_unique<float[]>(std::size_t(grown) + lines);
      auto ids = std::make_unique<std::uint32_t[]>(grown);
      std::copy(dues_.get(), dues_.get() + size_, dues.get());
      std::fill(dues.get() + grown, dues.get() + grown + lines, kNever);
      std::copy(floors(), floors() + this->lines(), dues.get() + grown);
      std::copy(ids_.get(), ids_.get() + size_, ids.get());
      dues_ = std::move(dues);
      ids_ = std::move(ids);
      capacity_ = grown;
    }
    at = size_++;
  }
  set(at, due);
  ids_[at] = id;
  return at;
}

void SlackPairs::Block::remove(std::uint32_t at) {
  dues_[at] = kNever;
  ids_[at] = hole_;
  hole_ = at;
}

void SlackPairs::Keys::add(std::uint64_t key, std::uint32_t id) {
  if (4 * (size_ + 1) > 3 * slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(key);
  for (; slots_[i].key != 0; i = (i + 1) & mask)
    if (slots_[i].key == key) {
      slots_[i].id = id;
      return;
    }
  slots_[i] = {key, id};
  ++size_;
}

const std::uint32_t* SlackPairs::Keys::find(std::uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(key);; i = (i + 1) & mask) {
    if (slots_[i].key == key) return &slots_[i].id;
    if (slots_[i].key == 0) return nullptr;
  }
}

void SlackPairs::Keys::erase(std::uint64_t key) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(key);
  while (slots_[i].key != key) {
    if (slots_[i].key == 0) return;
    i = (i + 1) & mask;
  }
  // Every later entry of the run whose home is not between the hole and it moves into the hole,
  // so each stays reachable from its home.
  for (std::size_t j = (i + 1) & mask; slots_[j].key != 0; j = (j + 1) & mask) {
    const std::size_t h = home(slots_[j].key);
    const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
    if (between) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --size_;
}

void SlackPairs::Keys::grow() {
  std::vector<Slot> old = std::move(slots_);
  const std::size_t n = old.empty() ? 64 : 2 * old.size();
  slots_.assign(n, Slot{});
  shift_ = 64;
  for (std::size_t s = n; s > 1; s >>= 1) --shift_;
  for (const Slot& s : old)
    if (s.key != 0) {
      std::size_t i = home(s.key);
      while (slots_[i].key != 0) i = (i + 1) & (n - 1);
      slots_[i] = s;
    }
}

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
  const std::uint64_t key = keyOf(pair);
  const std::uint32_t* ended = endedKeys_.empty() ? nullptr : endedKeys_.find(key);
  std::uint32_t id;
  if (ended) {
    id = *ended;  // ended earlier in this pass: the same pair, its answer stands
  } else {
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
    } else {
      id = static_cast<std::uint32_t>(records_.size());
      records_.emplace_back();
      keys_.emplace_back();
    }
    records_[id] = Record{};
    keys_[id] = key;
  }
  track(pair.slotA);
  track(pair.slotB);  // both made before either block is taken (making one may move the other)
  Track& a = tracks_[static_cast<std::size_t>(pair.slotA)];
  Track& b = tracks_[static_cast<std::size_t>(pair.slotB)];
  Record& r = records_[id];
  r.slotA = pair.slotA;
  r.slotB = pair.slotB;
  r.live = true;
  r.stillA = r.stillB = 0;
  r.atA = a.block.add(kNever, id);
  r.atB = b.block.add(kNever, id);
  due_.push_back(id);
  return id;
}

void SlackPairs::end(std::uint32_t id) {
  Record& r = records_[id];
  if (!r.live) return;
  r.live = false;
  tracks_[static_cast<std::size_t>(r.slotA)].block.remove(r.atA);
  tracks_[static_cast<std::size_t>(r.slotB)].block.remove(r.atB);
  if (r.overlap) {
    r.overlap = false;
    noteChange(id);
  }
  if (!r.ended) {
    r.ended = true;
    ended_.push_back(id);
    endedKeys_.add(keys_[id], id);
  }
}

void SlackPairs::noteChange(std::uint32_t id) {
  Record& r = records_[id];
  if (r.changed) return;
  r.changed = true;
  changed_.push_back(id);
}

void SlackPairs::watch(Record& r, bool isA, double share) {
  Track& t = tracks_[static_cast<std::size_t>(isA ? r.slotA : r.slotB)];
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
  t.block.set(isA ? r.atA : r.atB, due);
  if (due < t.next) t.next = due;
}

void SlackPairs::moved(int slot, double distance) {
  // Told without its place: whatever leg the member was on is over.
  Track& t = track(slot);
  Ray& ray = t.ray;
  const bool leg = ray.scale > 0.0;
  if (leg) endLeg(ray);
  advance(t, slot, distance, leg || !(distance < std::numeric_limits<double>::infinity()));
}

void SlackPairs::endLeg(Ray& ray) {
  ray.scale = 0.0;
  if (ray.moves < kShortLeg) ray.rest = kRest;
}

void SlackPairs::advance(Track& t, int slot, double distance, bool all) {
  // Only the odometer here: the blocks of the members that passed their lowest reading are
  // walked together when the pass settles, each asked for ahead of its walk.
  t.movedPass = pass_;
  ++t.moves;
  if (all) t.jumped = true;
  if (distance < std::numeric_limits<double>::infinity()) {
    // Strictly forward even for a move too small to add anything: a share of 0 means any move.
    // A sum above the reading is never below the next double up, so only a move too small to
    // count asks the maths library for that.
    const double reading = t.odometer + distance * (1.0 + 1e-9);
    t.odometer = reading <= t.odometer ? std::nextafter(t.odometer, 1e300) : reading;
    if (!all && !(t.next < t.odometer)) return;
  }
  if (t.passed) return;
  t.passed = true;
  passed_.push_back(slot);
}

void SlackPairs::scan(int slot, std::vector<Found>& found) {
  // Every watch the odometer passed is due; a jump makes all of them due (all but those that
  // wait for a test already).
  Track& t = tracks_[static_cast<std::size_t>(slot)];
  t.passed = false;
  float odometer = kNever;
  if (t.jumped) {
    t.jumped = false;
  } else {
    // The smallest float not below the odometer: a float reading is below one exactly when it
    // is below the other.
    odometer = static_cast<float>(std::min(t.odometer, double(std::numeric_limits<float>::max())));
    if (double(odometer) < t.odometer) odometer = above(odometer);  // finite and not negative
  }
  // Only the lines whose floor the odometer passed can hold a due watch (a jump passes every
  // floor below kNever: a line of kNever readings alone has none that is due). Each of them: the
  // lowest reading not passed, over the readings alone and without branches, as the line's
  // floor; then the few passed ones, in the block's order. A test sets each of those again (and
  // lowers the floor and the lowest reading as it does). Readings are never negative and never
  // NaN, so their bits, read as integers, are in the order of the readings: compared so, a line
  // runs several readings to an instruction, where the float compare (which must keep NaN's
  // rules) takes them one at a time.
  float* dues = t.block.dues();
  float* floors = t.block.floors();
  const std::uint32_t* ids = t.block.ids();
  const std::size_t n = t.block.size(), lines = t.block.lines();
  const std::int32_t passed = bitCast<std::int32_t>(odometer), never = bitCast<std::int32_t>(kNever);
  std::int32_t lowest = never;
  for (std::size_t line = 0; line < lines; ++line) {
    std::int32_t floor = bitCast<std::int32_t>(floors[line]);
    if (floor < passed) {
      const std::size_t from = line * Block::kLine, to = std::min(n, from + Block::kLine);
      floor = never;
      std::uint32_t count = 0;
      for (std::size_t i = from; i < to; ++i) {
        const std::int32_t due = bitCast<std::int32_t>(dues[i]);
        floor = std::min(floor, due < passed ? never : due);
        count += std::uint32_t(due < passed);
      }
      for (std::size_t i = from; count > 0; ++i)
        if (bitCast<std::int32_t>(dues[i]) < passed) {
          __builtin_prefetch(&records_[ids[i]], 1);
          found.push_back({static_cast<std::uint32_t>(i), ids[i]});
          --count;
        }
      floors[line] = bitCast<float>(floor);
    }
    lowest = std::min(lowest, floor);
  }
  t.next = bitCast<float>(lowest);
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
