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
  p->visit = 0;
  p->liveIndex = static_cast<int>(live_.size());
  (void)shapeType;
  live_.push_back(p);
  return p;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
  Proxy* last = live_.back();
  live_[p->liveIndex] = last;
  last->liveIndex = p->liveIndex;
  live_.pop_back();
  p->liveIndex = -1;
  p->m_clientObject = nullptr;
  free_.push_back(p);
}

void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher*) {
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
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

void GridBroadphase::buildGrid() {
  seekers_.clear();
  wide_.clear();
  entries_.clear();
  for (Proxy* p : live_)
    if (p->seeker) seekers_.push_back(p);
  if (seekers_.empty()) return;

  std::vector<float> widths;
  widths.reserve(seekers_.size());
  for (Proxy* s : seekers_) {
    const btVector3 d = s->m_aabbMax - s->m_aabbMin;
    widths.push_back(std::max(d.x(), d.z()));
  }
  auto p90 = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() * 9 / 10);
  std::nth_element(widths.begin(), p90, widths.end());
  // Half the common width: a proxy then meets fewer seekers whose boxes miss its own than with
  // cells as wide as the seekers (a third of its candidates instead of three quarters).
  const float cell = 0.5f * *p90;
  cell_ = std::isfinite(cell) && cell > 0.25f ? cell : 0.25f;

  for (Proxy* s : seekers_) {
    const float x0 = std::floor(s->m_aabbMin.x() / cell_), x1 = std::floor(s->m_aabbMax.x() / cell_);
    const float z0 = std::floor(s->m_aabbMin.z() / cell_), z1 = std::floor(s->m_aabbMax.z() / cell_);
    const bool hashable = std::abs(x0) < kMaxCellIndex && std::abs(x1) < kMaxCellIndex &&
                          std::abs(z0) < kMaxCellIndex && std::abs(z1) < kMaxCellIndex;
    if (!hashable || x1 - x0 >= kWideCells || z1 - z0 >= kWideCells) {
      wide_.push_back(s);
      continue;
    }
    for (int ix = int(x0); ix <= int(x1); ++ix)
      for (int iz = int(z0); iz <= int(z1); ++iz) entries_.emplace_back(cellKey(ix, iz), s);
  }
  // Stable: within a cell, seekers keep their creation order (deterministic pair order).
  std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, entries_.size() * 2));
  table_.assign(slots, Cell{});
  tableMask_ = slots - 1;
  for (std::size_t i = 0; i < entries_.size();) {
    std::size_t j = i;
    while (j < entries_.size() && entries_[j].first == entries_[i].first) ++j;
    std::uint64_t h = mix(entries_[i].first) & tableMask_;
    while (table_[h].end != 0) h = (h + 1) & tableMask_;
    table_[h] = {entries_[i].first, std::uint32_t(i), std::uint32_t(j)};
    i = j;
  }
}

const GridBroadphase::Cell* GridBroadphase::findCell(std::uint64_t key) const {
  for (std::uint64_t h = mix(key) & tableMask_;; h = (h + 1) & tableMask_) {
    const Cell& c = table_[h];
    if (c.end == 0) return nullptr;
    if (c.key == key) return &c;
  }
}

void GridBroadphase::consider(Proxy& p, Proxy& s, btDispatcher*) {
  if (&p == &s) return;
  if (p.seeker && p.m_uniqueId > s.m_uniqueId) return;  // s takes this pair from its side
  if (s.visit == visit_) return;
  s.visit = visit_;
  if (!(p.m_collisionFilterGroup & s.m_collisionFilterMask) || !(s.m_collisionFilterGroup & p.m_collisionFilterMask))
    return;
  if (!TestAabbAgainstAabb2(p.m_aabbMin, p.m_aabbMax, s.m_aabbMin, s.m_aabbMax)) return;
  if (shortcut_ && shortcut_->take(p.tag, s.tag)) return;
  if (btBroadphasePair* pair = pairs_.addOverlappingPair(&p, &s)) pair->m_internalTmpValue = stamp_;
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  ++stamp_;
  buildGrid();
  if (!seekers_.empty()) {
    for (Proxy* p : live_) {
      ++visit_;
      const float x0 = std::floor(p->m_aabbMin.x() / cell_), x1 = std::floor(p->m_aabbMax.x() / cell_);
      const float z0 = std::floor(p->m_aabbMin.z() / cell_), z1 = std::floor(p->m_aabbMax.z() / cell_);
      const bool hashable = std::abs(x0) < kMaxCellIndex && std::abs(x1) < kMaxCellIndex &&
                            std::abs(z0) < kMaxCellIndex && std::abs(z1) < kMaxCellIndex;
      const double cells = hashable ? (double(x1) - x0 + 1) * (double(z1) - z0 + 1) : 0;
      if (!hashable || cells > double(entries_.size())) {
        // A box wider than the whole grid (the ground, say): cheaper to test every seeker.
        for (Proxy* s : seekers_) consider(*p, *s, dispatcher);
        continue;
      }
      for (int ix = int(x0); ix <= int(x1); ++ix)
        for (int iz = int(z0); iz <= int(z1); ++iz)
          if (const Cell* c = findCell(cellKey(ix, iz)))
            for (std::uint32_t i = c->begin; i < c->end; ++i) consider(*p, *entries_[i].second, dispatcher);
      for (Proxy* s : wide_) consider(*p, *s, dispatcher);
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
