#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletBox.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/GridBroadphase.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeOverlap.h"
#include "engine/physics/SlackPairs.h"
#include "engine/physics/SphereCollider.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <typeinfo>
#include <vector>

namespace kl {

namespace {

// The bytes every collider has, whichever kind it is: a walk over colliders may ask for them
// ahead without knowing the kind.
constexpr std::size_t kColliderBytes = std::min({sizeof(BoxCollider), sizeof(SphereCollider), sizeof(CapsuleCollider)});

// Broadphase filter groups. Static and kinematic solids only pair with seekers (dynamic bodies
// and triggers); queries carry their own group, which trigger volumes leave out of their mask.
enum Group : int {
  kStatic = 1,
  kKinematic = 2,
  kDynamic = 4,
  kTrigger = 8,
  kQuery = 16,
};
constexpr int kSeekers = kDynamic | kTrigger;
constexpr float kLongestRay = 1e6f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat quat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ColliderShape::Kind::Capsule:
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
      return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
    case ColliderShape::Kind::Box:
      break;
  }
  auto box = std::make_unique<btBoxShape>(bt(s.halfExtents));
  // Bullet keeps the margin inside a box's half-extents; a thin box needs a thinner margin.
  const float thinnest = std::min(s.halfExtents.x, std::min(s.halfExtents.y, s.halfExtents.z));
  if (thinnest < 0.04f) box->setMargin(std::max(thinnest, 0.f));
  return box;
}

// Bullet's step walks every collision object several times: to remember kinematic bodies'
// poses, to refresh the boxes of awake objects and to number the simulation islands (writing
// to every object, static or not, on the way in and out). Here only dynamic bodies are rigid
// bodies (configure() makes the others plain collision objects, and a body changing motion is
// added anew), and static and kinematic solids are put to sleep for good as they join (sync()
// refreshes their boxes when they move): the crowd's thousands of colliders need not be looked
// at. The world keeps the objects that may be awake (triggers and dynamic bodies) and the
// simulated ones (dynamic bodies) in the order of Bullet's own array, and its passes walk only
// those, doing what Bullet's would to them. A static or kinematic object is never given an
// island (its tag stays -1), a solver body (its companion stays below 0) or a hit fraction
// (it stays 1), as Bullet's passes would leave it.
class World : public btDiscreteDynamicsWorld {
 public:
  World(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
        btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), islands_(*this) {
    if (m_ownsIslandManager) {
      m_islandManager->~btSimulationIslandManager();
      btAlignedFree(m_islandManager);
    }
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
  }
  ~World() override { m_islandManager = nullptr; }

  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    if (!resting(*o)) awake_.push_back(o);
    if (!o->isStaticOrKinematicObject()) simulated_.push_back(o);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    const auto drop = [o](std::vector<btCollisionObject*>& list) {
      const auto at = std::find(list.begin(), list.end(), o);
      if (at != list.end()) list.erase(at);
    };
    if (!resting(*o)) drop(awake_);
    if (!o->isStaticOrKinematicObject()) drop(simulated_);
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    // Bullet fills the hole with its last object: the lists follow its order again when next read.
    reordered_ = true;
  }

  void saveKinematicState(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
        body->saveKinematicState(timeStep);
    }
  }
  void updateAabbs() override {
    for (btCollisionObject* o : inOrder(awake_))
      if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
  }

 private:
  // A static or kinematic solid: PhysicsWorld::configure puts it to sleep as it joins, and no
  // one wakes it (Bullet's activate() leaves static and kinematic objects alone unless forced).
  static bool resting(const btCollisionObject& o) { return o.isStaticOrKinematicObject() && o.hasContactResponse(); }

  const std::vector<btCollisionObject*>& inOrder(std::vector<btCollisionObject*>& list) {
    if (reordered_) {
      const auto byIndex = [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
      };
      std::sort(awake_.begin(), awake_.end(), byIndex);
      std::sort(simulated_.begin(), simulated_.end(), byIndex);
      reordered_ = false;
    }
    return list;
  }

  // Numbers the islands of the simulated objects only, as Bullet does (its static-island
  // optimisation leaves static and kinematic objects out of the union-find).
  struct Islands : btSimulationIslandManager {
    World& world;
    explicit Islands(World& w) : world(w) {}
    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
      int index = 0;
      for (btCollisionObject* o : world.inOrder(world.simulated_)) {
        o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1.));
      }
      initUnionFind(index);
      findUnions(dispatcher, colWorld);
    }
    void storeIslandActivationState(btCollisionWorld*) override {
      int index = 0;
      for (btCollisionObject* o : world.inOrder(world.simulated_)) {
        o->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      }
    }
  };

  Islands islands_;
  std::vector<btCollisionObject*> awake_, simulated_;  // in Bullet's order once inOrder() sorted them
  bool reordered_ = false;
};

}  // namespace

struct PhysicsWorld::Dispatcher : btCollisionDispatcher {
  const PhysicsWorld* world;
  Dispatcher(btCollisionConfiguration* config, const PhysicsWorld& w) : btCollisionDispatcher(config), world(&w) {}
};

// What the step's walk reads and writes of a crowd member comes first, in three cache lines
// (the entries lie on line boundaries); what only a body, a new shape or Bullet's own calls
// need comes after.
struct alignas(64) PhysicsWorld::Entry {
  Collider* collider = nullptr;          // nullptr: a free slot
  const Transform* transform = nullptr;  // the collider's, for the step's walk to load ahead
  btBroadphaseProxy* proxy = nullptr;
  Rigidbody* body = nullptr;
  std::uint32_t serial = 0;
  bool primary = false;  // first registered collider of its object (the one a dynamic body drives)
  bool inWorld = false;  // with its collision object made and added to Bullet's world
  bool trigger = false;
  bool reportedBad = false;
  Motion motion = Motion::Static;
  // The collider's own class when it is a plain sphere or capsule: the step's walk then works
  // out its shape without a virtual call.
  enum class Made : std::uint8_t { Other, Sphere, Capsule } made = Made::Other;
  mutable bool poseDue = false;  // see pose
  // Last state given to Bullet.
  ColliderShape shape;
  Vec3 position{0.f};
  Quat rotation{1, 0, 0, 0};
  std::optional<BulletBox> box;  // for a sphere or capsule shape
  // The pose given to Bullet, or to be given before Bullet next reads it (poseDue): a static
  // solid sphere or capsule moved by code has its broadphase box set from here, and its
  // collision object (which only its narrowphase pairs and the queries read) is written when
  // one of those comes to it. The crowd's moves then touch no Bullet object.
  btTransform pose = btTransform::getIdentity();

  float mass = 0.f, drag = 0.f, angularDrag = 0.f;
  bool useGravity = true;
  std::unique_ptr<btCollisionShape> btShape;
  // A rigid body only while dynamic: static and kinematic colliders are plain collision objects,
  // which keeps Bullet's per-body work (velocities, islands, integration) off the crowd.
  std::unique_ptr<btCollisionObject> object;
  btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
};

// Decides trigger pairs with a sphere on either side during the broadphase pass, so the crowd
// walking through range spheres costs no Bullet manifolds. Other trigger pairs (box against
// box, ...) and all solid pairs go on to Bullet's narrowphase. A pair found overlapping goes
// straight into the book: the step's collect() closes the pass after the narrowphase's pairs.
// Every pair of a sphere trigger is claimed: the broadphase tells when it comes near and
// SlackPairs says when it is due for a test, from how far its members moved since the last.
struct PhysicsWorld::SphereTriggers : GridBroadphase::Shortcut {
  PhysicsWorld& world;
  SlackPairs slack;
  explicit SphereTriggers(PhysicsWorld& w) : world(w) {}
  int tag(const void* client) const override { return static_cast<const btCollisionObject*>(client)->getUserIndex(); }
  static std::optional<bool> decide(const Placed& a, const Placed& b) {
    if (!a.trigger && !b.trigger) return std::nullopt;
    const bool turned = a.shape.kind != ColliderShape::Kind::Sphere || b.shape.kind != ColliderShape::Kind::Sphere;
    const Quat none(1, 0, 0, 0);
    return sphereOverlapQuick(a.shape, a.origin, turned ? a.rotation : none, a.reach, b.shape, b.origin,
                              turned ? b.rotation : none, b.reach);
  }
  bool take(int sa, int sb) override {
    if (sa < 0 || sb < 0) return false;
    const Placed& a = world.placed_[static_cast<std::size_t>(sa)];
    const Placed& b = world.placed_[static_cast<std::size_t>(sb)];
    const std::optional<bool> overlap = decide(a, b);
    if (!overlap) return false;
    if (*overlap) world.book_.addTrigger(orient(a, sa, b, sb));
    return true;
  }
  bool claims(int s) const override {
    // Asked as the proxy is made, before place(): the entry already has the new shape.
    if (s < 0) return false;
    const Entry& e = world.entries_[static_cast<std::size_t>(s)];
    return e.trigger && e.shape.kind == ColliderShape::Kind::Sphere;
  }
  std::uint32_t begin(int sa, int sb) override {
    const Entry& a = world.entries_[static_cast<std::size_t>(sa)];
    const Entry& b = world.entries_[static_cast<std::size_t>(sb)];
    const bool swap = a.trigger != b.trigger ? b.trigger : b.serial < a.serial;
    return slack.begin(swap ? ContactBook::Pair{b.serial, a.serial, sb, sa}
                            : ContactBook::Pair{a.serial, b.serial, sa, sb});
  }
  void end(std::uint32_t pair) override { slack.end(pair); }
  void settle() override {
    slack.settle(
        [this](int sa, int sb) {
          const Placed& a = world.placed_[static_cast<std::size_t>(sa)];
          const Placed& b = world.placed_[static_cast<std::size_t>(sb)];
          // A pair clear of touching by more than the test's rounding is on the side its slack
          // found; only the pairs near touching take the test itself.
          bool inside = false;
          const double room =
              sphereSlack(a.shape, a.origin, a.rotation, a.reach, b.shape, b.origin, b.rotation, b.reach, &inside);
          const bool overlap = room > 0.0 && (a.trigger || b.trigger) ? inside : decide(a, b).value_or(false);
          return SlackPairs::Verdict{overlap, room};
        },
        [this](int moving, int still, glm::dvec3 u, double reach, bool overlap, double) {
          // How far `moving` may go on along `u` (within `reach` of the line) with the answer it
          // has: a range against a walking sphere or capsule; 0 for anything else.
          using Kind = ColliderShape::Kind;
          const Placed& a = world.placed_[static_cast<std::size_t>(moving)];
          const Placed& b = world.placed_[static_cast<std::size_t>(still)];
          if (b.shape.kind != Kind::Sphere || (a.shape.kind != Kind::Sphere && a.shape.kind != Kind::Capsule))
            return 0.0;
          glm::dvec3 h(0.0);
          if (a.shape.kind == Kind::Capsule) {
            Vec3 axis(0.f);
            axis[a.shape.axis] = a.shape.halfHeight;
            h = glm::dquat(a.rotation) * glm::dvec3(axis);
          }
          const double R = b.shape.radius, r = a.shape.radius;
          if (!(R >= 0.0) || !(r >= 0.0) || !(a.shape.halfHeight >= 0.f)) return 0.0;
          const glm::dvec3 q = glm::dvec3(a.origin) - glm::dvec3(b.origin);
          const double hh = glm::dot(h, h), across = hh > 0.0 ? 1.0 / hh : 0.0;
          // The nearest point of the core to the range's centre, from the mover's centre moved
          // `at` along the line (any point of the core would give a distance no smaller: only
          // the slope's sign below needs it close, and it is within rounding).
          const auto nearest = [&](double at) {
            const glm::dvec3 p = q + at * u;
            return p + std::clamp(-glm::dot(p, h) * across, -1.0, 1.0) * h;
          };
          const auto dist = [&](double at) { return glm::length(nearest(at)); };
          const double longest = 2.0 * (R + r + std::sqrt(hh)) + glm::length(q) + 1.0;
          const auto sum = [](glm::dvec3 v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z); };
          const double sums = sum(glm::dvec3(a.origin)) + sum(glm::dvec3(b.origin)) + 2.0 * longest * sum(u);
          const double margin = 1e-4 * (R + r + std::sqrt(hh) + r) + 2e-5 * sums + 1e-5 * (R + r + longest) + 1e-6 +
                                4e-6 * (sums + sum(h)) + reach;
          const double rho = R + r, tol = 1e-9 * (sums + rho + longest);
          // The slope of the distance at `at` along the line, as a sign.
          const auto slope = [&](double at) { return glm::dot(nearest(at), u); };
          const glm::dvec3 w = nearest(0.0);
          const double wu = glm::dot(w, u), ww = glm::dot(w, w);
          if (overlap) {
            const double in = rho - margin - tol;
            if (!(std::sqrt(ww) < in)) return 0.0;
            const double disc = wu * wu - ww + in * in;
            if (!(disc > 0.0)) return 0.0;
            const double end = std::min((-wu + std::sqrt(disc)) * (1.0 - 1e-6) - 1e-6, longest);
            if (!(end > 0.0) || !(dist(end) < in)) return 0.0;
            return end;
          }
          const double out = rho + margin + tol;
          if (!(std::sqrt(ww) > out)) return 0.0;
          // The distance along the line is convex: it is above its tangent at every point, so a
          // point beyond `out` where it still falls holds all the way before it, and one where
          // it rises holds all the way after.
          const double disc = wu * wu - ww + out * out, root = disc > 0.0 ? std::sqrt(disc) : 0.0;
          if (disc > 0.0 && -wu - root > 0.0) {
            const double end = std::min((-wu - root) * (1.0 - 1e-6) - 1e-6, longest);
            if (end > 0.0 && dist(end) > out && slope(end) < -tol) return end;
            return 0.0;
          }
          const double closest = -wu;
          if (closest <= 0.0) return wu > tol ? longest : 0.0;
          const double before = closest * (1.0 - 1e-6) - 1e-6, after = closest * (1.0 + 1e-6) + 1e-6;
          if (!(before > 0.0 && dist(before) > out && slope(before) < -tol)) return 0.0;
          if (dist(after) > out + (after - before) && slope(after) > tol) return longest;
          return before;
        },
        [this](int s) {
          const Placed& p = world.placed_[static_cast<std::size_t>(s)];
          __builtin_prefetch(&p);
          __builtin_prefetch(reinterpret_cast<const char*>(&p) + sizeof(Placed) - 1);
        });
  }
};

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), *this)),
      broadphase_(std::make_unique<GridBroadphase>(kSeekers)),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<World>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())) {
  static_assert(offsetof(Entry, pose) + sizeof(btTransform) <= 192, "the walk's part of an entry is three lines");
  world_->setGravity(bt(gravity_));
  dispatcher_->setNearCallback(&PhysicsWorld::nearPair);
  sphereTriggers_ = std::make_unique<SphereTriggers>(*this);
  broadphase_->setShortcut(sphereTriggers_.get());
  // Moved objects are pushed to the broadphase by sync(); Bullet refreshes only active bodies.
  world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  for (Entry& e : entries_) {
    if (!e.collider) continue;
    if (e.inWorld) world_->removeCollisionObject(e.object.get());
    e.collider->binding_.reset();
  }
  entries_.clear();
}

void PhysicsWorld::setGravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(bt(g));
}

// ---- registration ----

void PhysicsWorld::add(Collider& c) {
  if (c.binding_.world) return;
  int slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<int>(entries_.size());
    entries_.emplace_back();
    placed_.emplace_back();
  }
  Entry& e = entries_[slot];
  e = Entry{};
  e.collider = &c;
  e.transform = &c.transform();
  e.serial = nextSerial_++;
  e.trigger = c.isTrigger;
  if (typeid(c) == typeid(SphereCollider))
    e.made = Entry::Made::Sphere;
  else if (typeid(c) == typeid(CapsuleCollider))
    e.made = Entry::Made::Capsule;
  c.binding_.world = this;
  c.binding_.slot = slot;
  ++count_;
  const int layer = c.gameObject().layer();
  if (layer < 0 || layer >= PhysicsLayers::kCount)
    diagnostic(c.gameObject().path() + ": " + c.typeName() + " is on layer " + std::to_string(layer) +
               "; layers are 0 to 31, so no query will see it");
  rebind(c.gameObject());
  sync(e, true);
}

void PhysicsWorld::remove(Collider& c) {
  if (c.binding_.world != this) return;
  Entry& e = entries_[c.binding_.slot];
  if (e.inWorld) world_->removeCollisionObject(e.object.get());
  if (e.motion == Motion::Dynamic) simulate(c.binding_.slot, false);
  free_.push_back(c.binding_.slot);
  e = Entry{};  // the serial dies with it: its overlaps end without notices
  c.binding_.reset();
  --count_;
  rebind(c.gameObject());
}

void PhysicsWorld::rebind(GameObject& object) {
  Rigidbody* body = object.getComponent<Rigidbody>();
  if (body && !body->isActiveAndEnabled()) body = nullptr;
  bool first = true;
  for (Collider* c : object.getComponents<Collider>()) {
    if (c->binding_.world != this) continue;
    Entry& e = entries_[c->binding_.slot];
    e.body = body;
    e.primary = first;
    first = false;
  }
}

void PhysicsWorld::bodyChanged(GameObject& object) { rebind(object); }

PhysicsWorld::Motion PhysicsWorld::desiredMotion(const Entry& e) const {
  if (!e.body) return Motion::Static;
  return e.body->isKinematic || !e.primary ? Motion::Kinematic : Motion::Dynamic;
}

// ---- syncing with Bullet ----

bool PhysicsWorld::lazy(const Entry& e) { return e.motion == Motion::Static && !e.trigger && e.box; }

void PhysicsWorld::givePose(const Entry& e) {
  if (!e.poseDue) return;
  e.object->setWorldTransform(e.pose);
  // Only a simulated body's step reads the interpolation pose.
  if (btRigidBody* b = e.rigid()) b->setInterpolationWorldTransform(e.pose);
  e.poseDue = false;
}

void PhysicsWorld::givePose(const btBroadphaseProxy* proxy) const {
  const int slot = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex();
  if (slot >= 0) givePose(entries_[static_cast<std::size_t>(slot)]);
}

void PhysicsWorld::nearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const PhysicsWorld& w = *static_cast<Dispatcher&>(dispatcher).world;
  w.givePose(pair.m_pProxy0);
  w.givePose(pair.m_pProxy1);
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::configure(Entry& e) {
  givePose(e);  // a new collision object starts from it
  if (e.inWorld) world_->removeCollisionObject(e.object.get());
  e.inWorld = false;
  const bool dynamic = e.motion == Motion::Dynamic;
  if (dynamic != (e.rigid() != nullptr)) {
    std::unique_ptr<btCollisionObject> next;
    if (dynamic) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, e.btShape.get());
      next = std::make_unique<btRigidBody>(info);
    } else {
      next = std::make_unique<btCollisionObject>();
      next->setCollisionShape(e.btShape.get());
    }
    next->setWorldTransform(e.object->getWorldTransform());
    next->setInterpolationWorldTransform(e.object->getWorldTransform());
    next->setUserIndex(e.object->getUserIndex());
    e.object = std::move(next);
  }
  btCollisionObject& o = *e.object;
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  int group = kDynamic;
  if (e.motion == Motion::Kinematic) {
    group = kKinematic;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else if (e.motion == Motion::Static) {
    group = kStatic;
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  int mask = kDynamic | kTrigger | kQuery;
  if (dynamic) mask |= kStatic | kKinematic;
  if (e.trigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group |= kTrigger;
    mask = (mask | kStatic | kKinematic) & ~kQuery;
  }
  o.setCollisionFlags(flags);
  if (btRigidBody* b = e.rigid()) {
    e.mass = std::max(e.body->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    e.btShape->calculateLocalInertia(e.mass, inertia);
    b->setMassProps(e.mass, inertia);
    b->updateInertiaTensor();
    e.drag = e.body->drag;
    e.angularDrag = e.body->angularDrag;
    b->setDamping(std::clamp(e.drag, 0.f, 1.f), std::clamp(e.angularDrag, 0.f, 1.f));
    e.useGravity = e.body->useGravity;
    b->setFlags(e.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    world_->addRigidBody(b, group, mask);
    if (!e.useGravity) b->setGravity(btVector3(0, 0, 0));
    b->forceActivationState(ACTIVE_TAG);
    b->activate(true);
  } else {
    world_->addCollisionObject(&o, group, mask);
    // Solids wait to be found by seekers and are refreshed by sync() when they move; a trigger
    // stays awake so that Bullet tests it even against a sleeping partner.
    o.forceActivationState(e.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }
  e.proxy = o.getBroadphaseHandle();
  e.inWorld = true;
}

void PhysicsWorld::sync(Entry& e, bool updateAabb) {
  Collider& c = *e.collider;
  const Transform& t = *e.transform;
  const Vec3 scale = t.lossyScale();
  const ColliderShape shape = e.made == Entry::Made::Capsule  ? static_cast<const CapsuleCollider&>(c).shapeAt(scale)
                              : e.made == Entry::Made::Sphere ? static_cast<const SphereCollider&>(c).shapeAt(scale)
                                                              : c.worldShape(scale);
  const Vec3 position = t.transformPoint(c.center);
  const Quat rotation = t.rotation();
  if (!finite(position) || !finite(shape.halfExtents) || !std::isfinite(shape.radius) ||
      !std::isfinite(shape.halfHeight)) {
    if (!e.reportedBad)
      diagnostic(c.gameObject().path() + ": " + c.typeName() +
                 " has a position or size that is not a finite number; it stays where it was");
    e.reportedBad = true;
    return;
  }
  e.reportedBad = false;

  bool moved = false, fresh = false;
  if (!e.inWorld && !e.object) {  // (an entry in the world has its object: the walk need not look)
    e.shape = shape;
    e.btShape = makeShape(shape);
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.btShape.get());
    e.object->setUserIndex(c.binding_.slot);
    e.box = BulletBox::of(*e.btShape);
    moved = true;
    fresh = true;
  } else if (!(shape == e.shape)) {
    e.shape = shape;
    auto next = makeShape(shape);
    e.object->setCollisionShape(next.get());
    e.btShape = std::move(next);
    e.box = BulletBox::of(*e.btShape);
    if (btRigidBody* b = e.rigid()) {
      btVector3 inertia(0, 0, 0);
      e.btShape->calculateLocalInertia(e.mass, inertia);
      b->setMassProps(e.mass, inertia);
      b->updateInertiaTensor();
    }
    moved = true;
    fresh = true;
  }
  // A walker mostly moves without turning: its basis (and the packed copy's rotation read back
  // from it) stays as it is then. A body's basis is Bullet's own, which the transform only
  // approximates: a move by code sets it from the transform, as it always has.
  bool turned = moved;
  if (moved || position != e.position || rotation != e.rotation) {
    turned = turned || rotation != e.rotation || e.motion == Motion::Dynamic;
    e.position = position;
    e.rotation = rotation;
    moved = true;
  }
  // A trigger turning solid (or back) is a new collider as far as overlaps go.
  const bool flipped = c.isTrigger != e.trigger;
  const Motion motion = desiredMotion(e);
  bool reconfigure = !e.inWorld || flipped;
  if (motion == Motion::Dynamic)
    reconfigure = reconfigure || e.body->mass != e.mass || e.body->drag != e.drag ||
                  e.body->angularDrag != e.angularDrag || e.body->useGravity != e.useGravity;
  reconfigure = reconfigure || motion != e.motion;
  // A crowd member that only moved (the common case of the step's walk) is finished a few dozen
  // at a time, a stage at a time: each stage waits on a root or a division, and the stages of
  // one collider, one after another, are longer than the processor looks ahead. A stage at a
  // time, the members' waits overlap. Everything else about the entry is done here, after the
  // moves put off before it.
  if (moved && !fresh && !reconfigure && batching_ && lazy(e)) {
    moves_.push_back({c.binding_.slot, turned, Vec3(0.f), Quat(1, 0, 0, 0)});
    if (moves_.size() == kMoves) finishMoves();
    return;
  }
  if (!moved && !reconfigure) return;
  finishMoves();
  if (moved) pose(e, turned);
  if (flipped) {
    e.trigger = c.isTrigger;
    e.serial = nextSerial_++;
  }
  if (reconfigure) {
    if ((motion == Motion::Dynamic) != (e.motion == Motion::Dynamic))
      simulate(c.binding_.slot, motion == Motion::Dynamic);
    e.motion = motion;
    configure(e);
    moved = true;
    turned = true;
  }
  if (moved) {
    place(c.binding_.slot, turned);
    if (lazy(e)) {
      btVector3 min, max;
      e.box->at(e.pose, min, max);
      broadphase_->move(e.proxy, min, max);
      return;
    }
    givePose(e);
    if (e.motion == Motion::Dynamic) e.object->activate(true);
    if (updateAabb || e.motion != Motion::Dynamic) world_->updateSingleAabb(e.object.get());
  }
}

void PhysicsWorld::pose(Entry& e, bool turned) {
  if (turned)
    e.pose = btTransform(bt(glm::normalize(e.rotation)), bt(e.position));
  else
    e.pose.setOrigin(bt(e.position));
  e.poseDue = true;
}

void PhysicsWorld::finishMoves() {
  // What place() and the lazy end of sync() do, stage by stage (the shape, serial and trigger
  // flag of the packed copy are the entry's: only a move was put off).
  for (const Move& m : moves_) pose(entries_[static_cast<std::size_t>(m.slot)], m.turned);
  for (Move& m : moves_) {
    const Entry& e = entries_[static_cast<std::size_t>(m.slot)];
    Placed& p = placed_[static_cast<std::size_t>(m.slot)];
    m.origin = p.origin;
    m.rotation = p.rotation;
    p.origin = vec(e.pose.getOrigin());
    if (m.turned) p.rotation = quat(rotationOf(e.pose.getBasis()));
  }
  for (const Move& m : moves_) {
    const Placed& p = placed_[static_cast<std::size_t>(m.slot)];
    if (m.origin == p.origin && (m.rotation == p.rotation || p.shape.kind == ColliderShape::Kind::Sphere)) continue;
    sphereTriggers_->slack.moved(
        m.slot, shapeMoved(p.shape, m.origin, m.rotation, p.origin, p.rotation), m.origin, p.origin, p.rotation,
        [&p](Vec3 at, Quat turn) { return shapeMoved(p.shape, at, turn, p.origin, p.rotation); });
  }
  for (const Move& m : moves_) {
    const Entry& e = entries_[static_cast<std::size_t>(m.slot)];
    btVector3 min, max;
    e.box->at(e.pose, min, max);
    broadphase_->move(e.proxy, min, max);
  }
  moves_.clear();
}

void PhysicsWorld::syncTransforms() {
  for (Entry& e : entries_)
    if (e.collider) sync(e, true);
}

void PhysicsWorld::simulate(int slot, bool dynamic) {
  const auto at = std::lower_bound(dynamic_.begin(), dynamic_.end(), slot);
  if (dynamic)
    dynamic_.insert(at, slot);
  else if (at != dynamic_.end() && *at == slot)
    dynamic_.erase(at);
}

void PhysicsWorld::writeBack() {
  // The few dynamic bodies, in slot order, without a look at the crowd's entries.
  for (const int slot : dynamic_) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    e.pose = e.object->getWorldTransform();
    const btTransform& pose = e.pose;
    Transform& t = e.collider->transform();
    const Quat rotation = glm::normalize(quat(pose.getRotation()));
    const Vec3 offset = rotation * (t.lossyScale() * e.collider->center);
    t.setPositionAndRotation(vec(pose.getOrigin()) - offset, rotation);
    // Remember what the transform now says, so the next sync does not take it for a move by code.
    e.position = t.transformPoint(e.collider->center);
    e.rotation = t.rotation();
    place(e.collider->binding_.slot, true);
  }
}

void PhysicsWorld::place(int slot, bool turned) {
  const Entry& e = entries_[static_cast<std::size_t>(slot)];
  const btTransform& pose = e.pose;
  Placed& p = placed_[static_cast<std::size_t>(slot)];
  if (!(p.serial == e.serial && p.trigger == e.trigger && p.shape == e.shape)) {
    p = {e.shape,
         vec(pose.getOrigin()),
         turned ? quat(rotationOf(pose.getBasis())) : p.rotation,
         reachOf(e.shape),
         e.serial,
         e.trigger};
    sphereTriggers_->slack.moved(slot, std::numeric_limits<double>::infinity());
    return;
  }
  // The same collider in a new pose (a walker's every step): its shape, and so its reach, stay.
  const Vec3 origin = p.origin;
  const Quat rotation = p.rotation;
  p.origin = vec(pose.getOrigin());
  if (turned) p.rotation = quat(rotationOf(pose.getBasis()));
  // A sphere's turn changes nothing the trigger tests read (a turret's range turns with its head).
  if (origin == p.origin && (rotation == p.rotation || p.shape.kind == ColliderShape::Kind::Sphere)) return;
  sphereTriggers_->slack.moved(
      slot, shapeMoved(p.shape, origin, rotation, p.origin, p.rotation), origin, p.origin, p.rotation,
      [&p](Vec3 at, Quat turn) { return shapeMoved(p.shape, at, turn, p.origin, p.rotation); });
}

// ---- the step ----

void PhysicsWorld::physicsStep(Scene&, const Time& time) {
  const float dt = time.deltaTime;
  if (!(dt > 0.f)) return;  // time scale 0: nothing moves, nothing is reported
  // Every collider of a crowd moves: what its sync reads lies all over memory, so the walk asks
  // for it some entries ahead and each sync finds its own loaded. A collider's fields and a
  // proxy's boxes often straddle a line more than their starts suggest: each is asked for from
  // its first byte read to its last.
  constexpr std::size_t kAhead = 8;
  batching_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i + kAhead < entries_.size()) {
      const Entry& next = entries_[i + kAhead];
      if (next.collider) {
        const auto* c = reinterpret_cast<const char*>(next.collider);
        const auto* t = reinterpret_cast<const char*>(next.transform);
        __builtin_prefetch(c);
        __builtin_prefetch(c + 64);
        __builtin_prefetch(c + kColliderBytes - 1);
        __builtin_prefetch(t);
        __builtin_prefetch(t + Transform::kHotBytes - 1);
        if (next.proxy) GridBroadphase::expect(next.proxy);
      }
    }
    Entry& e = entries_[i];
    if (e.collider) sync(e, false);
  }
  finishMoves();
  batching_ = false;
  const int steps = std::clamp(static_cast<int>(std::ceil(dt / maxStep)), 1, 16);
  for (int i = 0; i < steps; ++i) {
    world_->stepSimulation(dt / steps, 0);
    writeBack();
    collect();
  }
  dispatch();
}

ContactBook::Pair PhysicsWorld::orient(int sa, int sb) const {
  return orient(placed_[static_cast<std::size_t>(sa)], sa, placed_[static_cast<std::size_t>(sb)], sb);
}

ContactBook::Pair PhysicsWorld::orient(const Placed& a, int sa, const Placed& b, int sb) {
  // From the packed copies: this runs for every overlapping pair of every pass.
  const bool swap = a.trigger != b.trigger ? b.trigger : b.serial < a.serial;
  return swap ? ContactBook::Pair{b.serial, a.serial, sb, sa} : ContactBook::Pair{a.serial, b.serial, sa, sb};
}

void PhysicsWorld::collect() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    bool touching = false;
    for (int k = 0; k < m->getNumContacts() && !touching; ++k) touching = m->getContactPoint(k).getDistance() < 0.f;
    if (!touching) continue;
    const int sa = m->getBody0()->getUserIndex(), sb = m->getBody1()->getUserIndex();
    if (sa < 0 || sb < 0) continue;  // a query's probe
    const Entry& a = entries_[sa];
    const Entry& b = entries_[sb];
    if (a.trigger || b.trigger)
      book_.addTrigger(orient(sa, sb));
    else if (a.motion == Motion::Dynamic || b.motion == Motion::Dynamic)
      book_.addContact(orient(sa, sb));
  }
  sphereTriggers_->slack.flush([this](const ContactBook::Pair& p, bool entered) { book_.triggerChanged(p, entered); });
  changes_.clear();
  book_.endPass(
      [this](std::uint32_t serial, std::int32_t slot) {
        return slot >= 0 && std::size_t(slot) < entries_.size() && entries_[slot].serial == serial;
      },
      changes_);
  for (const ContactBook::Event& ev : changes_)
    pending_.push_back({ev.change, Ref<Collider>(entries_[ev.pair.slotA].collider),
                        Ref<Collider>(entries_[ev.pair.slotB].collider), ev.pair.slotA, ev.pair.slotB});
}

void PhysicsWorld::dispatch() {
  // Swapped out, so that both lists keep their room for the next step.
  dispatching_.swap(pending_);
  // The notices of a step name colliders all over memory, and each is read in a chain (handle,
  // collider, object): ask for the handles' slots and for what notify() reads by a collider's
  // slot (its entry's serial, its list of receivers) furthest ahead, for the colliders nearer
  // (the start of each and its binding, which lies in a line of its own), for their objects
  // nearest. A slot that moved since the step (a hook removed a collider) only asks for memory
  // nobody reads.
  constexpr std::size_t kSlots = 8, kColliders = 4, kObjects = 2;
  const auto slotOf = [](const Ref<Collider>& r) {
    const Handle h = r.handle();
    if (h.index < detail::handleSlotCount) __builtin_prefetch(&detail::handleSlots[h.index]);
  };
  const auto bySlot = [this](std::int32_t slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    if (s < entries_.size()) __builtin_prefetch(&entries_[s].serial);
    if (s < heard_.size()) __builtin_prefetch(&heard_[s]);
  };
  const auto collider = [](const Ref<Collider>& r) {
    if (const Collider* c = r.get()) {
      __builtin_prefetch(c);
      __builtin_prefetch(&c->binding_);
    }
  };
  // What notify() reads of an object (its hierarchy stamp) lies beside its tag, which the
  // receivers of a crowd's notices read first.
  const auto object = [](const Ref<Collider>& r) {
    if (const Collider* c = r.get()) __builtin_prefetch(&c->gameObject().tag());
  };
  for (std::size_t i = 0; i < dispatching_.size(); ++i) {
    if (i + kObjects < dispatching_.size()) {
      object(dispatching_[i + kObjects].a);
      object(dispatching_[i + kObjects].b);
    }
    if (i + kSlots < dispatching_.size()) {
      const Pending& ahead = dispatching_[i + kSlots];
      slotOf(ahead.a);
      slotOf(ahead.b);
      bySlot(ahead.slotA);
      bySlot(ahead.slotB);
    }
    if (i + kColliders < dispatching_.size()) {
      collider(dispatching_[i + kColliders].a);
      collider(dispatching_[i + kColliders].b);
    }
    const Pending& ev = dispatching_[i];
    notify(ev.change, ev.a, ev.b);
    notify(ev.change, ev.b, ev.a);
  }
  dispatching_.clear();
}

void PhysicsWorld::notify(ContactBook::Change change, const Ref<Collider>& self, const Ref<Collider>& other) {
  Collider* s = self.get();
  if (!s || !s->world()) return;
  // Hooks may add or remove components: walk handles taken before the first call. Only
  // components that take notices are listed (the others would do nothing with them). The
  // handles share one buffer, used as a stack should a hook ever lead here again.
  // A battle's thousands of notices go to the same few objects: the list of an object's
  // receivers is kept while the object's components stay as they are, instead of walking them
  // (one look at every component) for each notice.
  const std::size_t begin = receivers_.size();
  const GameObject& object = s->gameObject();
  const std::size_t slot = static_cast<std::size_t>(s->binding_.slot);
  if (slot >= heard_.size()) heard_.resize(slot + 1);
  Heard& h = heard_[slot];
  const std::uint32_t serial = entries_[slot].serial;
  if (h.serial != serial || h.stamp != object.hierarchyStamp()) {
    h.serial = serial;
    h.stamp = object.hierarchyStamp();
    h.count = 0;
    for (const auto& c : object.components())
      if (c->hooks() & HookPhysics) {
        if (h.count < Heard::kHeardMost) h.handles[h.count] = c->handle();
        if (h.count <= Heard::kHeardMost) ++h.count;
      }
  }
  if (h.count == 0) return;  // a walker's collider: half of a crowd's notices
  if (h.count <= Heard::kHeardMost) {
    receivers_.insert(receivers_.end(), h.handles, h.handles + h.count);
  } else {
    for (const auto& c : object.components())
      if (c->hooks() & HookPhysics) receivers_.push_back(c->handle());
  }
  const std::size_t end = receivers_.size();
  for (std::size_t i = begin; i < end; ++i) {
    auto* c = static_cast<Component*>(Object::resolve(receivers_[i]));
    Collider* o = other.get();
    if (!o || !o->world() || !self.get() || !self->world()) break;
    if (!c || !c->isActiveAndEnabled()) continue;
    switch (change) {
      case ContactBook::Change::Entered:
        c->triggerEntered(*o);
        break;
      case ContactBook::Change::Left:
        c->triggerLeft(*o);
        break;
      case ContactBook::Change::Touched:
        c->contact(*o);
        break;
    }
  }
  receivers_.resize(begin);
}

std::size_t PhysicsWorld::triggerOverlapCount() const {
  return book_.triggerOverlaps() + sphereTriggers_->slack.overlapping();
}

void PhysicsWorld::sceneEnding(Scene&) {
  pending_.clear();
  book_.clear();
  sphereTriggers_->slack.forgetReported();
}

// ---- bodies ----

PhysicsWorld::Entry* PhysicsWorld::dynamicEntry(const GameObject& object) const {
  for (Collider* c : object.getComponents<Collider>()) {
    if (c->binding_.world != this) continue;
    auto& e = const_cast<Entry&>(entries_[c->binding_.slot]);
    if (e.inWorld && e.rigid()) return &e;
  }
  return nullptr;
}

Vec3 PhysicsWorld::velocity(const GameObject& object) const {
  const Entry* e = dynamicEntry(object);
  return e ? vec(e->rigid()->getLinearVelocity()) : Vec3(0.f);
}

void PhysicsWorld::setVelocity(const GameObject& object, Vec3 v) {
  if (Entry* e = dynamicEntry(object)) {
    e->rigid()->setLinearVelocity(bt(v));
    e->rigid()->activate(true);
  }
}

// ---- queries ----

bool PhysicsWorld::passes(const Entry& e, LayerMask mask) const {
  if (!e.collider || e.trigger) return false;
  const int layer = e.collider->gameObject().layer();
  return layer >= 0 && layer < PhysicsLayers::kCount && (mask & (LayerMask{1} << layer));
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance, LayerMask mask) {
  const float length = glm::length(ray.direction);
  if (!finite(ray.origin) || !(length > 0.f) || !std::isfinite(length)) {
    diagnostic("raycast: the ray needs a finite origin and a non-zero direction");
    return std::nullopt;
  }
  if (!(maxDistance > 0.f)) return std::nullopt;
  const float reach = std::min(maxDistance, kLongestRay);
  const Vec3 dir = ray.direction / length;
  struct Filter : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld* world;
    LayerMask mask;
    Filter(const btVector3& from, const btVector3& to, const PhysicsWorld* w, LayerMask m)
        : ClosestRayResultCallback(from, to), world(w), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!world->passes(world->entries_[o->getUserIndex()], mask)) return false;
      world->givePose(proxy);  // Bullet reads it next
      return true;
    }
  } hit(bt(ray.origin), bt(ray.origin + dir * reach), this, mask);
  hit.m_collisionFilterGroup = kQuery;
  hit.m_collisionFilterMask = kStatic | kKinematic | kDynamic;
  world_->rayTest(hit.m_rayFromWorld, hit.m_rayToWorld, hit);
  if (!hit.hasHit()) return std::nullopt;
  RaycastHit out;
  out.point = vec(hit.m_hitPointWorld);
  out.normal = glm::normalize(vec(hit.m_hitNormalWorld));
  out.distance = hit.m_closestHitFraction * reach;
  out.collider = entries_[hit.m_collisionObject->getUserIndex()].collider;
  out.bounds = out.collider->bounds();
  return out;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask) {
  if (!finite(center) || !(radius >= 0.f) || !std::isfinite(radius)) {
    diagnostic("overlapSphere: the centre must be finite and the radius a number of at least 0");
    return {};
  }
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  probe.setUserIndex(-1);
  struct Found : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    LayerMask mask;
    std::vector<int> slots;
    Found(const PhysicsWorld* w, LayerMask m) : world(w), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() < 0 || !world->passes(world->entries_[o->getUserIndex()], mask)) return false;
      world->givePose(proxy);  // Bullet reads it next
      return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      // Bullet also reports near misses; only a negative distance is an overlap.
      if (cp.getDistance() >= 0.f) return 0;
      const int slot = a->getCollisionObject()->getUserIndex() >= 0 ? a->getCollisionObject()->getUserIndex()
                                                                    : b->getCollisionObject()->getUserIndex();
      if (slot >= 0) slots.push_back(slot);
      return 0;
    }
  } found(this, mask);
  found.m_collisionFilterGroup = kQuery;
  found.m_collisionFilterMask = kStatic | kKinematic | kDynamic;
  world_->contactTest(&probe, found);
  std::sort(found.slots.begin(), found.slots.end(),
            [&](int a, int b) { return entries_[a].serial < entries_[b].serial; });
  found.slots.erase(std::unique(found.slots.begin(), found.slots.end()), found.slots.end());
  std::vector<Collider*> out;
  out.reserve(found.slots.size());
  for (int s : found.slots) out.push_back(entries_[s].collider);
  return out;
}

}  // namespace kl
