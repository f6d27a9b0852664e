#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kl {

// Design note: the broadphase.
// Requirements: thousands of enemies move every frame through a hundred turret range volumes;
// pairs are only ever needed between an object and a "seeker" (a trigger volume or a dynamic
// body). Static and kinematic colliders never pair with each other, so a crowd of enemies must
// cost nothing among itself. Bullet's tree broadphases still walk the crowd's mutual overlaps
// before the filter rejects them (measured: 24 ms a step for 10,000 kinematic spheres, none
// pairing), which grows faster than linear with the crowd's density.
// Algorithm: the few seekers are hashed each pass into a uniform grid over x and z (cell = half
// the 90th-percentile seeker width; seekers wider than 8 cells go to a short list that every
// proxy checks). Every proxy then looks up the cells its box covers and tests the seekers found there
// (box overlap and group/mask filter both ways); seeker-seeker pairs are taken once, from the
// proxy with the lower id. A shortcut may take a found pair (the world decides sphere triggers
// exactly itself, without Bullet's per-pair manifolds); other found pairs are added to (or
// stamped in) Bullet's pair cache, and pairs not stamped in a pass are removed. A proxy whose box misses the box
// around all these seekers skips the cells. Cost per pass: linear in proxies plus found pairs. Rays and box queries are
// rare (taps, explosions) and walk every proxy. Seekers whose every pair the shortcut takes (the turrets' range
// spheres: "claimed") stay out of that pass: finding 450,000 pairs of a crowd afresh each pass was a third of its
// frame. They sit in a grid of their own by boxes widened by a margin, rebuilt only when one of them moves out of its
// widened box, comes or goes. Each proxy keeps the claimed seekers near it (widened boxes overlapping) and looks again
// only when its box leaves its own widened box; the shortcut is told which pairs come near (begin) and which drift
// apart (end), and decides the near ones itself (settle). Widened boxes hold the true ones, so every pair whose boxes
// overlap is near. Cost per pass: the proxies that left their widened boxes, and the pairs they gain or lose.
class GridBroadphase : public btBroadphaseInterface {
 public:
  /// Decides found pairs outside Bullet's narrowphase. `tag` is asked once per proxy, when it
  /// is made, for a number standing for its client object; `take` gets the two tags of a found
  /// pair (so a pass reads no client object) and returns true when it has dealt with the pair
  /// (which then stays out of the pair cache). Called during the pass; it must not change the
  /// broadphase.
  class Shortcut {
   public:
    virtual ~Shortcut() = default;
    virtual int tag(const void* clientObject) const = 0;
    virtual bool take(int tagA, int tagB) = 0;
    /// True when the shortcut takes every pair of the proxy tagged so (asked once, when it is
    /// made). Such pairs are not found pass by pass: they begin when the proxies come near,
    /// with an id the shortcut returns, and end by that id.
    virtual bool claims(int tag) const { return (void)tag, false; }
    virtual std::uint32_t begin(int tagA, int tagB) { return (void)tagA, (void)tagB, 0; }
    virtual void end(std::uint32_t pair) { (void)pair; }
    /// Called once a pass, after the near pairs are up to date and before the other pairs
    /// are found: decide the near pairs now.
    virtual void settle() {}
  };

  /// `seekerGroups`: filter-group bits that make a proxy a seeker.
  explicit GridBroadphase(int seekerGroups);
  ~GridBroadphase() override;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}
  /// Set before the first proxy is made.
  void setShortcut(Shortcut* s) { shortcut_ = s; }
  /// setAabb() without the call through Bullet's interface: the walk that moves a crowd hands
  /// over its boxes as it made them (in registers, not stored and read back at once).
  void move(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    auto* p = static_cast<Proxy*>(proxy);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    if (shortcut_ && !inside(aabbMin, aabbMax, p->wideMin, p->wideMax)) left(*p);
  }
  /// Asks for the memory setAabb() reads and writes of a proxy: a walk that moves many of them
  /// asks some proxies ahead.
  static void expect(const btBroadphaseProxy* proxy) {
    const auto* p = static_cast<const Proxy*>(proxy);
    const char* from = reinterpret_cast<const char*>(&p->m_aabbMin);
    const std::ptrdiff_t bytes = reinterpret_cast<const char*>(&p->wideMax + 1) - from;
    for (std::ptrdiff_t at = 0; at < bytes; at += 64) __builtin_prefetch(from + at, 1);
    __builtin_prefetch(from + bytes - 1, 1);
  }

 private:
  struct Proxy;
  struct Near {
    Proxy* seeker;
    int seekerId;  // the seeker proxy's unique id: a proxy made anew in its place is another
    std::uint32_t pair;
  };
  struct Proxy : btBroadphaseProxy {
    int liveIndex = -1;
    int tag = -1;  // the shortcut's tag for the client object
    bool seeker = false;
    bool claimed = false;
    bool queued = false;  // waits to look for claimed seekers again
    std::uint32_t visit = 0;
    btVector3 wideMin{0, 0, 0}, wideMax{0, 0, 0};  // the box widened, when last looked at
    std::vector<Near> near;                        // claimed seekers near it
  };
  struct Cell {
    std::uint64_t key = 0;
    std::uint32_t begin = 0, end = 0;  // range in entries; end == 0 marks an empty slot
  };
  // Seekers hashed by cells over x and z.
  struct Grid {
    float cell = 1.f;
    std::vector<Proxy*> wide;
    std::vector<std::pair<std::uint64_t, Proxy*>> entries;
    std::vector<Cell> table;
    std::uint64_t mask = 0;
    /// Hashes `seekers` by their boxes (widened ones with `widened`); too wide ones go to `wide`.
    void build(const std::vector<Proxy*>& seekers, float cellSize, bool widened);
    const Cell* find(std::uint64_t key) const;
  };

  static bool inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
    return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
           hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
  }
  /// The proxy's box left its widened box: it looks for claimed seekers again in the next pass.
  void left(Proxy& p);
  void buildGrid();
  void buildClaimed();
  void lookAgain(Proxy& p);
  void consider(Proxy& p, Proxy& s, btDispatcher* dispatcher);
  bool isSeeker(int group) const { return (group & seekerGroups_) != 0; }
  void widen(Proxy& p) const;

  int seekerGroups_;
  Shortcut* shortcut_ = nullptr;
  btHashedOverlappingPairCache pairs_;
  std::deque<Proxy> pool_;
  std::vector<Proxy*> free_;
  std::vector<Proxy*> live_;
  int nextId_ = 1;
  int stamp_ = 0;
  std::uint32_t visit_ = 0;
  // The other seekers in the live list's order (kept as proxies come and go), and their grid,
  // rebuilt every pass.
  std::vector<Proxy*> seekers_;
  bool seekersMoved_ = false;
  Grid grid_;
  std::size_t hashed_ = 0;  // entries the pass grid would hold with the claimed seekers in it
  // Grid of claimed seekers by their widened boxes, and the proxies that must look again.
  std::vector<Proxy*> claimed_, queue_, found_;
  Grid claimedGrid_;
  bool claimedStale_ = false;
};

}  // namespace kl
