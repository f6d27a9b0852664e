/*
 * Gives the content and persistence tests two reflected types, a component and an asset, which
 * share the nested Stats. Each type's fields() pairs a JSON key with a member, and methods() names
 * what a scene call may invoke. Content can name either type only after registerFixtureTypes() has
 * run.
 */
#pragma once

// Small component and asset types that exercise every kind of reflected field.

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

#include <string>
#include <vector>

namespace kl::test {

enum class Kind : std::int32_t { walking = 0, riding = 1, monster = 2 };
// Indexed by the enum's value, so the order must match Kind: 2 gives "monster".
constexpr std::string_view kKindNames[] = {"walking", "riding", "monster"};
// The argument's value is ignored; its type alone selects this overload.
constexpr std::span<const std::string_view> enumNames(Kind) { return kKindNames; }

struct Stats {
  int health = 10;
  float speed = 1.5f;
  std::vector<int> levels;
  void fields(Fields& f) {
    // Zero health is refused, while a zero in levels is accepted.
    f("health", health, kAboveZero);
    f("speed", speed);
    f("levels", levels, kNotNegative);
  }
};

class Tank : public DataAsset {
 public:
  std::vector<int> worldLevels;
  Stats stats;
  Kind kind = Kind::walking;
  bool flag = false;
  std::string label;
  Ref<Tank> other;
  Ref<GameObject> marked;  // set by calls
  // The marked reference is not listed, so it is neither loaded nor saved.
  void fields(Fields& f) override {
    f("worldLevels", worldLevels);
    f("stats", stats);
    f("kind", kind);
    f("flag", flag);
    f("label", label);
    f("other", other);
  }
  void Mark(GameObject& o) { marked = o; }
  static void methods(Methods& m) { m("Mark", &Tank::Mark); }
};

class Holder : public Component {
 public:
  float speed = 1;
  int count = 0;
  std::string text;
  Color tint;
  Ref<GameObject> target;
  Ref<Holder> peer;
  Ref<Tank> asset;
  Ref<Template> prefab;
  std::vector<SceneCall> onPress;
  Stats stats;
  int pings = 0;

  void fields(Fields& f) override {
    f("speed", speed);
    f("count", count);
    f("text", text);
    f("tint", tint);
    f("target", target);
    f("peer", peer);
    f("asset", asset);
    f("prefab", prefab);
    f("onPress", onPress);
    f("stats", stats);
  }
  void Ping() { ++pings; }
  void SetCount(int n) { count = n; }
  // Keeps a bare address, which does not read empty once the transform is gone.
  void Face(Transform& t) { faced = &t; }
  Transform* faced = nullptr;
  static void methods(Methods& m) {
    m("Ping", &Holder::Ping);
    m("SetCount", &Holder::SetCount);
    m("Face", &Holder::Face);
  }
};

void registerFixtureTypes();

}  // namespace kl::test
