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

std::uint32_t SlackPairs::begin(std::uint64_t key, int slotA, int slotB, const ContactBook::Pair& oriented) {
  std::uint32_t id;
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
    const std::uint32_t version = r.version;
    r = Record{};
    r.version = version;
    r.key = key;
    byKey_.emplace(key, id);
  }
  Record& r = records_[id];
  r.pair = oriented;
  r.slotA = slotA;
  r.slotB = slotB;
  r.live = true;
  ++track(slotA).pairs;
  ++track(slotB).pairs;
  makeDue(id);
  return id;
}

void SlackPairs::end(std::uint32_t id) {
  Record& r = records_[id];
  if (!r.live) return;
  r.live = false;
  ++r.version;
  --track(r.slotA).pairs;
  --track(r.slotB).pairs;
  if (r.overlap) {
    r.overlap = false;
    noteChange(id);
  }
  if (!r.ended) {
    r.ended = true;
    ended_.push_back(id);
  }
}

void SlackPairs::makeDue(std::uint32_t id) {
  Record& r = records_[id];
  if (r.due) return;
  r.due = true;
  due_.push_back(id);
}

void SlackPairs::noteChange(std::uint32_t id) {
  Record& r = records_[id];
  if (r.changed) return;
  r.changed = true;
  changed_.push_back(id);
}

void SlackPairs::file(Track& t, double due, std::uint32_t id, std::uint32_t version) {
  // A heap keeps the entries of earlier tests of its pairs until they surface; when they
  // outnumber the live ones, drop them all at once (a turret's range gets one per test of each
  // of its pairs and would grow without end).
  if (t.heap.size() >= 2 * std::size_t(t.pairs) + 32) {
    std::erase_if(t.heap, [&](const Watch& w) {
      const Record& r = records_[w.id];
      return !r.live || r.version != w.version;
    });
    std::make_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
  }
  t.heap.push_back({due, id, version});
  std::push_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
}

void SlackPairs::moved(int slot, double distance) {
  Track& t = track(slot);
  t.movedPass = pass_;
  if (!(distance < std::numeric_limits<double>::infinity())) {
    for (const Watch& w : t.heap)
      if (records_[w.id].live && records_[w.id].version == w.version) makeDue(w.id);
    t.heap.clear();
    return;
  }
  // Strictly forward even for a move too small to add anything: a share of 0 means any move.
  t.odometer = std::max(t.odometer + distance * (1.0 + 1e-9), std::nextafter(t.odometer, 1e300));
  while (!t.heap.empty() && t.heap.front().due < t.odometer) {
    const Watch w = t.heap.front();
    std::pop_heap(t.heap.begin(), t.heap.end(), later<Watch, Watch>);
    t.heap.pop_back();
    if (records_[w.id].live && records_[w.id].version == w.version) makeDue(w.id);
  }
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
