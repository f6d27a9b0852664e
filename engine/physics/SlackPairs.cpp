#include "engine/physics/SlackPairs.h"

#include <algorithm>
#include <cmath>

namespace kl {

namespace {

bool later(const auto& a, const auto& b) { return a.due > b.due; }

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
    Record& r = records_[id];
    const std::uint32_t version = r.version, birth = r.birth;
    r = Record{};
    r.version = version;
    r.birth = birth;
    byKey_.emplace(key, id);
  }
  Record& r = records_[id];
  r.pair = pair;
  r.live = true;
  ++track(pair.slotA).pairs;
  ++track(pair.slotB).pairs;
  due_.push_back({id, ++r.version});
  return id;
}

void SlackPairs::end(std::uint32_t id) {
  Record& r = records_[id];
  if (!r.live) return;
  r.live = false;
  ++r.version;
  --track(r.pair.slotA).pairs;
  --track(r.pair.slotB).pairs;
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

void SlackPairs::file(int slot, double share, std::uint32_t id) {
  Track& t = tracks_[static_cast<std::size_t>(slot)];
  Record& r = records_[id];
  // The lists keep entries of pairs that have since been tested again or have ended; when
  // they outnumber the live ones, drop them all at once.
  const std::size_t most = 2 * std::size_t(t.pairs) + 32;
  if (!(share > 0.0)) {
    // Listed once while it stays there: a turret's range is listed in every pair it has, and
    // the walkers' moves test those pairs again and again.
    bool& listed = r.pair.slotA == slot ? r.stillA : r.stillB;
    if (listed) return;
    listed = true;
    if (t.still.size() >= most)
      std::erase_if(t.still, [&](const Still& w) {
        Record& o = records_[w.id];
        if (o.birth != w.birth) return true;
        if (o.live) return false;
        (o.pair.slotA == slot ? o.stillA : o.stillB) = false;
        return true;
      });
    t.still.push_back({id, r.birth});
    return;
  }
  if (t.heap.size() >= most) {
    std::erase_if(t.heap, [&](const Watch& w) { return records_[w.id].version != w.version; });
    std::make_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
  }
  t.heap.push_back({t.odometer + share, id, r.version});
  std::push_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
  t.next = t.heap.front().due;
}

void SlackPairs::wake(Track& t, int slot) {
  for (const Still& w : t.still) {
    Record& r = records_[w.id];
    if (r.birth != w.birth) continue;
    (r.pair.slotA == slot ? r.stillA : r.stillB) = false;
    if (r.live) due_.push_back({w.id, r.version});
  }
  t.still.clear();
}

void SlackPairs::moved(int slot, double distance) {
  Track& t = track(slot);
  t.movedPass = pass_;
  if (!t.still.empty()) wake(t, slot);
  if (!(distance < std::numeric_limits<double>::infinity())) {
    for (const Watch& w : t.heap) due_.push_back({w.id, w.version});
    t.heap.clear();
    t.next = std::numeric_limits<double>::infinity();
    return;
  }
  // Strictly forward even for a move too small to add anything: a share of 0 means any move.
  t.odometer = std::max(t.odometer + distance * (1.0 + 1e-9), std::nextafter(t.odometer, 1e300));
  if (!(t.next < t.odometer)) return;
  while (!t.heap.empty() && t.heap.front().due < t.odometer) {
    due_.push_back({t.heap.front().id, t.heap.front().version});
    std::pop_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
    t.heap.pop_back();
  }
  t.next = t.heap.empty() ? std::numeric_limits<double>::infinity() : t.heap.front().due;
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
