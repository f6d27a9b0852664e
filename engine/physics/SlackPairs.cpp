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
      versions_.push_back(0);
      dueMarks_.push_back(0);
    }
    records_[id] = Record{};
    byKey_.emplace(key, id);
  }
  Record& r = records_[id];
  r.pair = pair;
  r.live = true;
  ++track(pair.slotA).pairs;
  ++track(pair.slotB).pairs;
  makeDue(id, ++versions_[id]);
  return id;
}

void SlackPairs::end(std::uint32_t id) {
  Record& r = records_[id];
  if (!r.live) return;
  r.live = false;
  ++versions_[id];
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

void SlackPairs::makeDue(std::uint32_t id, std::uint32_t version) {
  if (versions_[id] != version || dueMarks_[id]) return;
  dueMarks_[id] = 1;
  due_.push_back(id);
}

void SlackPairs::noteChange(std::uint32_t id) {
  Record& r = records_[id];
  if (r.changed) return;
  r.changed = true;
  changed_.push_back(id);
}

void SlackPairs::file(Track& t, double share, std::uint32_t id, std::uint32_t version) {
  // The lists keep the entries of earlier tests of their pairs until they surface; when they
  // outnumber the live ones, drop them all at once (a turret's range gets one per test of each
  // of its pairs and would grow without end).
  const std::size_t most = 2 * std::size_t(t.pairs) + 32;
  if (!(share > 0.0)) {
    if (t.still.size() >= most) std::erase_if(t.still, [&](const Still& w) { return versions_[w.id] != w.version; });
    t.still.push_back({id, version});
    return;
  }
  if (t.heap.size() >= most) {
    std::erase_if(t.heap, [&](const Watch& w) { return versions_[w.id] != w.version; });
    std::make_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
  }
  t.heap.push_back({t.odometer + share, id, version});
  std::push_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
  t.next = t.heap.front().due;
}

void SlackPairs::moved(int slot, double distance) {
  Track& t = track(slot);
  t.movedPass = pass_;
  for (const Still& w : t.still) makeDue(w.id, w.version);
  t.still.clear();
  if (!(distance < std::numeric_limits<double>::infinity())) {
    for (const Watch& w : t.heap) makeDue(w.id, w.version);
    t.heap.clear();
    t.next = std::numeric_limits<double>::infinity();
    return;
  }
  // Strictly forward even for a move too small to add anything: a share of 0 means any move.
  t.odometer = std::max(t.odometer + distance * (1.0 + 1e-9), std::nextafter(t.odometer, 1e300));
  if (!(t.next < t.odometer)) return;
  while (!t.heap.empty() && t.heap.front().due < t.odometer) {
    const Watch w = t.heap.front();
    std::pop_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
    t.heap.pop_back();
    makeDue(w.id, w.version);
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
