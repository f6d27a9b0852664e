#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiSystem.h"

#include <string>

namespace kl::test {

/// An engine with the interface module, a way to build canvases and boxes, and a pointer to
/// drive frame by frame (the platform's job in the game).
struct UiWorld {
  Engine engine;
  UiSystem ui{engine};

  explicit UiWorld(Vec2 screen = {1280.f, 720.f}) {
    engine.addModule(ui);
    setScreen(screen);
  }
  ~UiWorld() { engine.removeModule(ui); }

  Scene& scene() { return engine.scene(); }
  void setScreen(Vec2 size) {
    engine.screen().width = static_cast<int>(size.x);
    engine.screen().height = static_cast<int>(size.y);
  }
  Input& input() { return engine.input(); }

  GameObject& canvas(const std::string& name = "Canvas", int sortOrder = 0) {
    GameObject& o = scene().createObject(name);
    o.addComponent<Canvas>().setSortOrder(sortOrder);
    o.addComponent<Rect>();
    return o;
  }
  /// A child with a Rect anchored at `anchor` (pivot at its centre) and, unless told not to,
  /// an Image that catches the pointer.
  GameObject& box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, Vec2 anchor = Vec2(0.5f),
                  bool image = true) {
    GameObject& o = scene().createObject(name, &parent);
    Rect& r = o.addComponent<Rect>();
    r.setAnchors(anchor, anchor);
    r.setAnchoredPosition(position);
    r.setSizeDelta(size);
    if (image) o.addComponent<Image>();
    return o;
  }
  Rect& rect(GameObject& o) { return *o.getComponent<Rect>(); }

  void frame() {
    engine.frame(1.f / 60.f);
    input().beginFrame();
  }
  void press(Vec2 p) {
    input().pointerPosition = p;
    input().pointerHeld = true;
    input().pointerPressed = true;
    frame();
  }
  void moveTo(Vec2 p) {
    input().pointerPosition = p;
    frame();
  }
  void release(Vec2 p) {
    input().pointerPosition = p;
    input().pointerHeld = false;
    input().pointerReleased = true;
    frame();
  }
  void click(Vec2 p) {
    press(p);
    release(p);
  }
  /// One frame in which finger `id` is at `p` in `phase` (other fingers keep their state).
  void finger(int id, Vec2 p, Input::Touch::Phase phase) {
    bool found = false;
    for (Input::Touch& t : input().touches)
      if (t.fingerId == id) {
        t.position = p;
        t.phase = phase;
        found = true;
      }
    if (!found) input().touches.push_back({id, p, Vec2(0.f), phase});
    frame();
  }
};

}  // namespace kl::test
