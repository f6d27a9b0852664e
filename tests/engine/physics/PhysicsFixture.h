#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kl::test {

using Journal = std::vector<std::string>;

/// Writes every physics notice its object receives as "<object> <notice> <other object>".
class Recorder : public Component {
 public:
  Journal* journal = nullptr;
  /// Runs after a notice is written (to act from inside a dispatch).
  std::function<void(Recorder&, Collider&)> then;

  explicit Recorder(Journal& j) : journal(&j) {}
  void triggerEntered(Collider& o) override { note("entered", o); }
  void triggerLeft(Collider& o) override { note("left", o); }
  void contact(Collider& o) override { note("contact", o); }

 private:
  void note(const char* what, Collider& o) {
    journal->push_back(gameObject().name() + " " + what + " " + o.gameObject().name());
    if (then) then(*this, o);
  }
};

/// An engine with a physics world and helpers to put colliders into its scene.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { engine.addModule(world); }
  ~PhysicsTest() override { engine.removeModule(world); }

  GameObject& object(const std::string& name, Vec3 position) {
    GameObject& o = engine.scene().createObject(name);
    o.transform().setPosition(position);
    return o;
  }
  SphereCollider& sphere(const std::string& name, Vec3 position, float radius, bool trigger = false) {
    auto& c = object(name, position).addComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
  }
  BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
    auto& c = object(name, position).addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
  }
  static Rigidbody& kinematic(Collider& c) {
    auto& body = c.gameObject().addComponent<Rigidbody>();
    body.isKinematic = true;
    return body;
  }
  Recorder& record(Collider& c) { return c.gameObject().addComponent<Recorder>(journal); }
  void frame(float dt = 1.f / 60.f) { engine.frame(dt); }
  Journal drain() {
    Journal out;
    out.swap(journal);
    return out;
  }

  Journal journal;  // outlives the engine: the scene's teardown may still write to it
  Engine engine;
  PhysicsWorld world;
};

}  // namespace kl::test
