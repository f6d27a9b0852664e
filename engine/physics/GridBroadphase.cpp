#include "engine/physics/GridBroadphase.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace kl {

namespace {

// Coordinates past this many cells from the origin are not hashed; such proxies test every
// seeker instead (also keeps float-to-int conversions defined).
constexpr float kMaxCellIndex = 1e8f;
// A seeker wider than this many cells is checked by every proxy instead of being hashed.
constexpr float kWideCells = 8.f;

std::uint64_t cellKey(int ix, int iz) { return (std::uint64_t(std::uint32_t(ix)) << 32) | std::uint32_t(iz); }

std::uint64_t mix(std::uint64_t k) {
  k *= 0x9E3779B97F4A7C15ull;
  return k ^ (k >> 31);
}

// How far a proxy's box may move before it looks for claimed seekers again, and a claimed
// seeker's before the claimed grid is built again: a walker crosses a metre in half a second,
// and its near list then holds the ranges within a metre of it, each tested only when due.
constexpr float kWiden = 1.f;
constexpr float kWidenClaimed = 0.5f;

struct CellRange {
  float x0, x1, z0, z1;
  bool hashable;
  double count() const { return hashable ? (double(x1) - x0 + 1) * (double(z1) - z0 + 1) : 0; }
};

CellRange cellsOf(const btVector3& lo, const btVector3& hi, float cell) {
  CellRange r{std::floor(lo.x() / cell), std::floor(hi.x() / cell), std::floor(lo.z() / cell),
              std::floor(hi.z() / cell), false};
  r.hashable = std::abs(r.x0) < kMaxCellIndex && std::abs(r.x1) < kMaxCellIndex && std::abs(r.z0) < kMaxCellIndex &&
               std::abs(r.z1) < kMaxCellIndex;
  return r;
}

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

bool passFilter(const btBroadphaseProxy& p, const btBroadphaseProxy& s) {
  return (p.m_collisionFilterGroup & s.m_collisionFilterMask) && (s.m_collisionFilterGroup & p.m_collisionFilterMask);
}

}  // namespace

GridBroadphase::GridBroadphase(int seekerGroups) : seekerGroups_(seekerGroups) {}

GridBroadphase::~GridBroadphase() = default;

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                               void* userPtr, int group, int mask, btDispatcher*) {
  Proxy* p;
  if (!free_.empty()) {
    p = free_.back();
    free_.pop_back();
  } else {
    p = &pool_.emplace_back();
  }
  p->m_clientObject = userPtr;
  p->m_collisionFilterGroup = group;
  p->m_collisionFilterMask = mask;
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  p->m_uniqueId = nextId_++;
  p->tag = shortcut_ ? shortcut_->tag(userPtr) : -1;
  p->seeker = isSeeker(group);
  p->claimed = p->seeker && shortcut_ && shortcut_->claims(p->tag);
  p->visit = 0;
  p->near.clear();
  p->liveIndex = static_cast<int>(live_.size());
  (void)shapeType;
  live_.push_back(p);
  if (p->seeker && !p->claimed) seekers_.push_back(p);
  if (shortcut_) {
    widen(*p);
    if (p->claimed) claimedStale_ = true;
    p->queued = true;
    queue_.push_back(p);
  }
  return p;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
  // Its own near pairs end now; those listed under other proxies end when they look again,
  // which all do before the next pass decides anything (the claimed grid is stale).
  for (const Near& n : p->near) shortcut_->end(n.pair);
  p->near.clear();
  if (p->claimed) claimedStale_ = true;
  p->queued = false;
  if (p->seeker && !p->claimed) seekers_.erase(std::find(seekers_.begin(), seekers_.end(), p));
  Proxy* last = live_.back();
  // The last proxy takes its place: the seekers follow the live order again at the next pass.
  seekersMoved_ = seekersMoved_ || (last->seeker && !last->claimed);
  live_[p->liveIndex] = last;
  last->liveIndex = p->liveIndex;
  live_.pop_back();
  p->liveIndex = -1;
  p->m_clientObject = nullptr;
  free_.push_back(p);
}

void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher*) {
  move(proxy, aabbMin, aabbMax);
}

void GridBroadphase::left(Proxy& p) {
  if (p.claimed) {
    claimedStale_ = true;
  } else if (!p.queued) {
    p.queued = true;
    queue_.push_back(&p);
  }
}

void GridBroadphase::widen(Proxy& p) const {
  const float m = p.claimed ? kWidenClaimed : kWiden;
  p.wideMin = p.m_aabbMin - btVector3(m, m, m);
  p.wideMax = p.m_aabbMax + btVector3(m, m, m);
}

void GridBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3&, btBroadphaseRayCallback& callback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  for (Proxy* p : live_) {
    // Widened by the swept box for convex casts (zero for rays).
    const btVector3 bounds[2] = {p->m_aabbMin - aabbMax, p->m_aabbMax - aabbMin};
    btScalar tmin;
    if (btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0, callback.m_lambda_max))
      callback.process(p);
  }
}

void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  for (Proxy* p : live_)
    if (TestAabbAgainstAabb2(aabbMin, aabbMax, p->m_aabbMin, p->m_aabbMax)) callback.process(p);
}

void GridBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin.setValue(0, 0, 0);
  aabbMax.setValue(0, 0, 0);
  for (std::size_t i = 0; i < live_.size(); ++i) {
    if (i == 0) {
      aabbMin = live_[i]->m_aabbMin;
      aabbMax = live_[i]->m_aabbMax;
    }
    aabbMin.setMin(live_[i]->m_aabbMin);
    aabbMax.setMax(live_[i]->m_aabbMax);
  }
}

void GridBroadphase::Grid::build(const std::vector<Proxy*>& seekers, float cellSize, bool widened) {
  cell = cellSize;
  wide.clear();
  entries.clear();
  for (Proxy* s : seekers) {
    const CellRange r = widened ? cellsOf(s->wideMin, s->wideMax, cell) : cellsOf(s->m_aabbMin, s->m_aabbMax, cell);
    if (!r.hashable || r.x1 - r.x0 >= kWideCells || r.z1 - r.z0 >= kWideCells) {
      wide.push_back(s);
      continue;
    }
    for (int ix = int(r.x0); ix <= int(r.x1); ++ix)
      for (int iz = int(r.z0); iz <= int(r.z1); ++iz) entries.emplace_back(cellKey(ix, iz), s);
  }
  // Stable: within a cell, seekers keep their creation order (deterministic pair order).
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, entries.size() * 2));
  table.assign(slots, Cell{});
  mask = slots - 1;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j < entries.size() && entries[j].first == entries[i].first) ++j;
    std::uint64_t h = mix(entries[i].first) & mask;
    while (table[h].end != 0) h = (h + 1) & mask;
    table[h] = {entries[i].first, std::uint32_t(i), std::uint32_t(j)};
    i = j;
  }
}

const GridBroadphase::Cell* GridBroadphase::Grid::find(std::uint64_t key) const {
  if (table.empty()) return nullptr;
  for (std::uint64_t h = mix(key) & mask;; h = (h + 1) & mask) {
    const Cell& c = table[h];
    if (c.end == 0) return nullptr;
    if (c.key == key) return &c;
  }
}

void GridBroadphase::buildGrid() {
  hashed_ = 0;
  std::vector<float> widths;
  if (seekersMoved_) {
    std::sort(seekers_.begin(), seekers_.end(),
              [](const Proxy* a, const Proxy* b) { return a->liveIndex < b->liveIndex; });
    seekersMoved_ = false;
  }
  if (seekers_.empty()) return;

  // The cells are sized and counted as if the claimed seekers were hashed too, so that a proxy
  // meets the others in the same order as when every seeker was in this grid.
  widths.reserve(seekers_.size() + claimed_.size());
  for (const auto* list : {&seekers_, &claimed_})
    for (Proxy* s : *list) {
      const btVector3 d = s->m_aabbMax - s->m_aabbMin;
      widths.push_back(std::max(d.x(), d.z()));
    }
  auto p90 = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() * 9 / 10);
  std::nth_element(widths.begin(), p90, widths.end());
  // Half the common width: a proxy then meets fewer seekers whose boxes miss its own than with
  // cells as wide as the seekers (a third of its candidates instead of three quarters).
  const float cell = 0.5f * *p90;
  grid_.build(seekers_, std::isfinite(cell) && cell > 0.25f ? cell : 0.25f, false);
  hashed_ = grid_.entries.size();
  for (Proxy* s : claimed_) {
    const CellRange r = cellsOf(s->m_aabbMin, s->m_aabbMax, grid_.cell);
    if (r.hashable && r.x1 - r.x0 < kWideCells && r.z1 - r.z0 < kWideCells) hashed_ += std::size_t(r.count());
  }
}

void GridBroadphase::buildClaimed() {
  claimed_.clear();
  for (Proxy* p : live_)
    if (p->claimed) {
      widen(*p);
      claimed_.push_back(p);
    }
  std::vector<float> widths;
  widths.reserve(claimed_.size());
  for (Proxy* s : claimed_) {
    const btVector3 d = s->wideMax - s->wideMin;
    widths.push_back(std::max(d.x(), d.z()));
  }
  float cell = 1.f;
  if (!widths.empty()) {
    auto p90 = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() * 9 / 10);
    std::nth_element(widths.begin(), p90, widths.end());
    cell = 0.5f * *p90;
  }
  claimedGrid_.build(claimed_, std::isfinite(cell) && cell > 0.25f ? cell : 0.25f, true);
  claimedStale_ = false;
  // Every proxy looks again: its near seekers may have moved, come or gone.
  queue_.clear();
  for (Proxy* p : live_) {
    p->queued = true;
    queue_.push_back(p);
  }
}

void GridBroadphase::lookAgain(Proxy& p) {
  widen(p);
  found_.clear();
  const std::uint32_t seen = ++visit_;
  auto look = [&](Proxy& s) {
    if (&s == &p || s.visit == seen) return;
    if (p.claimed && s.m_uniqueId < p.m_uniqueId) return;  // listed under s
    if (!passFilter(p, s) || !TestAabbAgainstAabb2(p.wideMin, p.wideMax, s.wideMin, s.wideMax)) return;
    s.visit = seen;
    found_.push_back(&s);
  };
  const CellRange r = cellsOf(p.wideMin, p.wideMax, claimedGrid_.cell);
  if (!r.hashable || r.count() > double(claimedGrid_.entries.size())) {
    for (Proxy* s : claimed_) look(*s);
  } else {
    for (int ix = int(r.x0); ix <= int(r.x1); ++ix)
      for (int iz = int(r.z0); iz <= int(r.z1); ++iz)
        if (const Cell* c = claimedGrid_.find(cellKey(ix, iz)))
          for (std::uint32_t i = c->begin; i < c->end; ++i) look(*claimedGrid_.entries[i].second);
    for (Proxy* s : claimedGrid_.wide) look(*s);
  }
  // Keep the near pairs still found, end the others, begin the new ones.
  const std::uint32_t kept = ++visit_;
  std::size_t n = 0;
  for (const Near& e : p.near) {
    if (e.seeker->m_uniqueId == e.seekerId && e.seeker->visit == seen) {
      e.seeker->visit = kept;
      p.near[n++] = e;
    } else {
      shortcut_->end(e.pair);
    }
  }
  p.near.resize(n);
  for (Proxy* s : found_)
    if (s->visit == seen) p.near.push_back({s, s->m_uniqueId, shortcut_->begin(p.tag, s->tag)});
}

void GridBroadphase::consider(Proxy& p, Proxy& s, btDispatcher*) {
  if (&p == &s) return;
  if (p.seeker && p.m_uniqueId > s.m_uniqueId) return;  // s takes this pair from its side
  if (s.visit == visit_) return;
  s.visit = visit_;
  if (!passFilter(p, s)) return;
  if (!TestAabbAgainstAabb2(p.m_aabbMin, p.m_aabbMax, s.m_aabbMin, s.m_aabbMax)) return;
  if (shortcut_ && shortcut_->take(p.tag, s.tag)) return;
  if (btBroadphasePair* pair = pairs_.addOverlappingPair(&p, &s)) pair->m_internalTmpValue = stamp_;
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  ++stamp_;
  if (shortcut_) {
    if (claimedStale_) buildClaimed();
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      Proxy* p = queue_[i];
      if (!p->queued) continue;  // destroyed since (and perhaps made anew and queued again)
      p->queued = false;
      lookAgain(*p);
    }
    queue_.clear();
    shortcut_->settle();
  }
  buildGrid();
  if (!seekers_.empty()) {
    // A box around every seeker: most of a crowd lies outside it and meets none of them (a
    // volley of arrows over one corner of the map), which one test tells without the cells.
    // Boxes that are not numbers meet everything in that test: then every proxy looks.
    btVector3 lo = seekers_[0]->m_aabbMin, hi = seekers_[0]->m_aabbMax;
    bool bounded = true;
    for (const Proxy* s : seekers_) {
      bounded = bounded && finite(s->m_aabbMin) && finite(s->m_aabbMax);
      lo.setMin(s->m_aabbMin);
      hi.setMax(s->m_aabbMax);
    }
    for (Proxy* p : live_) {
      if (p->claimed) continue;  // every pair it has is near, or none
      if (bounded && !TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, lo, hi)) continue;
      ++visit_;
      const CellRange r = cellsOf(p->m_aabbMin, p->m_aabbMax, grid_.cell);
      if (!r.hashable || r.count() > double(hashed_)) {
        // A box wider than the whole grid (the ground, say): cheaper to test every seeker.
        for (Proxy* s : seekers_) consider(*p, *s, dispatcher);
        continue;
      }
      for (int ix = int(r.x0); ix <= int(r.x1); ++ix)
        for (int iz = int(r.z0); iz <= int(r.z1); ++iz)
          if (const Cell* c = grid_.find(cellKey(ix, iz)))
            for (std::uint32_t i = c->begin; i < c->end; ++i) consider(*p, *grid_.entries[i].second, dispatcher);
      for (Proxy* s : grid_.wide) consider(*p, *s, dispatcher);
    }
  }
  // Pairs not found in this pass no longer overlap.
  struct Stale : btOverlapCallback {
    int stamp;
    explicit Stale(int s) : stamp(s) {}
    bool processOverlap(btBroadphasePair& pair) override { return pair.m_internalTmpValue != stamp; }
  } stale(stamp_);
  pairs_.processAllOverlappingPairs(&stale, dispatcher);
}

}  // namespace kl
