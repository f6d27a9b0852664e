#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactBook.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/ShapeOverlap.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class btBroadphaseProxy;
class btCollisionConfiguration;
struct btBroadphasePair;
struct btDispatcherInfo;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

namespace kl {

class Collider;
class GameObject;
class GridBroadphase;
class Rigidbody;

/// The physics of the running scene, on Bullet: colliders register themselves while they run;
/// each frame's physics step syncs objects moved by code into Bullet, advances the simulation
/// by the scaled frame time (nothing moves at time scale 0), writes dynamic bodies back to their
/// transforms and then delivers trigger and contact notices to the components of the objects
/// involved. Also answers ray and sphere queries and holds the project's named layers.
///
/// Notices (Component hooks): triggerEntered(other)/triggerLeft(other) when a collider starts or
/// stops overlapping a trigger volume, contact(other) when two solid colliders start touching
/// and at least one has a dynamic body. Trigger notices come for any pair with a trigger in it,
/// whether or not either side has a Rigidbody. Both objects are told, each naming the other's
/// collider: the trigger's object first (the earlier registered when both or neither are
/// triggers). Per step: leaves, then enters, then contacts, each in registration order of the
/// pair. No game code runs inside Bullet: notices are queued during the step and dispatched
/// after it; a notice is skipped when its receiver or either collider is gone by then.
///
/// Queries never see trigger volumes and see colliders as of the last step (or syncTransforms()).
class PhysicsWorld : public EngineModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- layers ----
  PhysicsLayers& layers() { return layers_; }
  /// The 32 layer names (from content/project.json); see PhysicsLayers::setNames.
  bool setLayers(const std::vector<std::string>& names, std::string_view where = "layers") {
    return layers_.setNames(names, where);
  }
  int layerIndex(std::string_view name) const { return layers_.indexOf(name); }
  template <class... Names>
  LayerMask layerMask(const Names&... names) const {
    return layers_.mask({std::string_view(names)...});
  }

  // ---- queries ----
  /// The first solid collider on a layer in `mask` along the ray within `maxDistance`.
  std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                    LayerMask mask = PhysicsLayers::kDefaultRaycast);
  /// Every solid collider on a layer in `mask` that overlaps the sphere, once each, in
  /// registration order.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = PhysicsLayers::kAll);
  /// Brings every collider's pose and shape in line with its transform and fields now.
  void syncTransforms();

  // ---- settings ----
  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);
  /// Longest simulated step; a longer frame is split into equal sub-steps.
  float maxStep = 1.f / 30.f;

  std::size_t colliderCount() const { return count_; }
  std::size_t triggerOverlapCount() const;

  // ---- EngineModule ----
  void physicsStep(Scene&, const Time& time) override;
  void sceneEnding(Scene&) override;

  // ---- called by colliders and bodies ----
  void add(Collider& c);
  void remove(Collider& c);
  /// A Rigidbody on `object` started or stopped running.
  void bodyChanged(GameObject& object);
  Vec3 velocity(const GameObject& object) const;
  void setVelocity(const GameObject& object, Vec3 v);

 private:
  struct Entry;
  struct SphereTriggers;
  struct Dispatcher;
  // What the broadphase shortcut reads of a collider, as Bullet has it now, packed apart from
  // the entries: the crowd's pair tests read these and nothing else.
  struct Placed {
    ColliderShape shape;
    Vec3 origin{0.f};
    Quat rotation{1, 0, 0, 0};
    ShapeReach reach;
    std::uint32_t serial = 0;
    bool trigger = false;
  };
  enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };
  struct Pending {
    ContactBook::Change change;
    Ref<Collider> a, b;
    std::int32_t slotA = -1, slotB = -1;  // where a and b were when the step found the change
  };

  void rebind(GameObject& object);
  Motion desiredMotion(const Entry& e) const;
  // A crowd member's move put off by the step's walk: only its pose changed (see finishMoves).
  struct Move {
    int slot;
    bool turned;
    Vec3 origin;    // the packed copy's, before the move
    Quat rotation;  // likewise
  };
  void sync(Entry& e, bool updateAabb);
  /// Places the moves put off, in the order the walk met them.
  void finishMoves();
  /// The entry's pose from its position and rotation (its basis too when `turned`).
  static void pose(Entry& e, bool turned);
  static constexpr std::size_t kMoves = 32;
  void configure(Entry& e);
  static bool lazy(const Entry& e);
  /// Writes a pose still due to Bullet's collision object: before Bullet reads it.
  static void givePose(const Entry& e);
  void givePose(const btBroadphaseProxy* proxy) const;
  static void nearPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  /// Lists the entry in `slot` among the dynamic ones (or takes it off).
  void simulate(int slot, bool dynamic);
  void writeBack();
  /// Copies the entry's pose and shape to its packed copy; `turned`: the pose's basis changed
  /// since the last call (else the copy keeps its rotation).
  void place(int slot, bool turned);
  void collect();
  ContactBook::Pair orient(int slotA, int slotB) const;
  static ContactBook::Pair orient(const Placed& a, int slotA, const Placed& b, int slotB);
  void dispatch();
  void notify(ContactBook::Change change, const Ref<Collider>& self, const Ref<Collider>& other);
  Entry* dynamicEntry(const GameObject& object) const;
  bool passes(const Entry& e, LayerMask mask) const;

  PhysicsLayers layers_;
  Vec3 gravity_{0.f, -9.81f, 0.f};
  std::unique_ptr<btCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<GridBroadphase> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<SphereTriggers> sphereTriggers_;
  std::vector<Entry> entries_;
  std::vector<Placed> placed_;  // by slot, like entries_
  std::vector<int> free_;
  std::vector<int> dynamic_;  // slots of the dynamic bodies, in order
  std::size_t count_ = 0;
  std::uint32_t nextSerial_ = 1;
  ContactBook book_;
  std::vector<ContactBook::Event> changes_;
  std::vector<Pending> pending_, dispatching_;
  std::vector<Handle> receivers_;  // see notify()
  // The components of a collider's object that take notices, as last found, for as long as its
  // object's components stay as they were (its hierarchy stamp); by slot, like entries_.
  struct Heard {
    std::uint32_t serial = 0;  // 0: never found
    std::uint8_t count = 0;    // kHeardMost + 1: more than fit, walk the object
    std::uint64_t stamp = 0;
    static constexpr std::uint8_t kHeardMost = 3;
    Handle handles[kHeardMost];
  };
  std::vector<Heard> heard_;
  std::vector<Move> moves_;
  bool batching_ = false;  // the step's walk: sync() may put moves off
};

}  // namespace kl
