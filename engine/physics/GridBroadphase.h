#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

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
// stamped in) Bullet's pair cache, and pairs not stamped in a pass are removed. Cost per pass: linear in proxies plus
// found pairs. Rays and box queries are rare (taps, explosions) and walk every proxy.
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

 private:
  struct Proxy : btBroadphaseProxy {
    int liveIndex = -1;
    int tag = -1;  // the shortcut's tag for the client object
    bool seeker = false;
    std::uint32_t visit = 0;
  };
  struct Cell {
    std::uint64_t key = 0;
    std::uint32_t begin = 0, end = 0;  // range in entries_; end == 0 marks an empty slot
  };

  void buildGrid();
  const Cell* findCell(std::uint64_t key) const;
  void consider(Proxy& p, Proxy& s, btDispatcher* dispatcher);
  bool isSeeker(int group) const { return (group & seekerGroups_) != 0; }

  int seekerGroups_;
  Shortcut* shortcut_ = nullptr;
  btHashedOverlappingPairCache pairs_;
  std::deque<Proxy> pool_;
  std::vector<Proxy*> free_;
  std::vector<Proxy*> live_;
  int nextId_ = 1;
  int stamp_ = 0;
  std::uint32_t visit_ = 0;
  // Grid of seekers, rebuilt every pass.
  float cell_ = 1.f;
  std::vector<Proxy*> seekers_, wide_;
  std::vector<std::pair<std::uint64_t, Proxy*>> entries_;
  std::vector<Cell> table_;
  std::uint64_t tableMask_ = 0;
};

}  // namespace kl
