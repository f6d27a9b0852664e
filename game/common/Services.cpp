/*
 * Gives game code null-checked access to engine modules, plus helpers for timed copies and the
 * menu test. The three service getters share one lookup that reports an absent module and returns
 * nullptr, so callers must test the result.
 */
#include "game/common/Services.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PlatformServices.h"

namespace game {

namespace {
template <class T>
T* moduleOrReport(const kl::Component& from, const char* what) {
  T* m = from.engine().template module<T>();
  // There is one flag per T, not per caller: preferences and dataDirectory both ask for
  // PlatformServices, so only the first of them to miss it is reported.
  static bool reported = false;
  if (!m && !reported) {
    reported = true;
    kl::diagnostic(std::string("this run has no ") + what + "; " + from.typeName() + " goes on without it");
  }
  return m;
}
}  // namespace

kl::Preferences* preferences(const kl::Component& from) {
  auto* p = moduleOrReport<kl::PlatformServices>(from, "preferences store");
  // The store belongs to the module; callers only borrow the pointer.
  return p ? &p->preferences() : nullptr;
}

kl::DataDirectory* dataDirectory(const kl::Component& from) {
  auto* p = moduleOrReport<kl::PlatformServices>(from, "data directory");
  return p ? &p->dataDirectory() : nullptr;
}

kl::PhysicsWorld* physics(const kl::Component& from) { return moduleOrReport<kl::PhysicsWorld>(from, "physics world"); }

kl::GameObject* spawnTimed(kl::Scene& scene, const kl::Template* t, kl::Vec3 position, float lifetimeSeconds) {
  if (!t || !t->root()) return nullptr;
  kl::GameObject& copy = scene.instantiate(*t, position, kl::Quat(1, 0, 0, 0));
  // A negative lifetime keeps the copy too, just like 0.
  if (lifetimeSeconds > 0) scene.remove(copy, lifetimeSeconds);
  return &copy;
}

bool inMenuScene(const kl::Component& from) { return from.scene().buildIndex() == 0; }

}  // namespace game
