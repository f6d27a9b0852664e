/*
 * Registers script actions that press, move and lift simulated fingers by editing the engine's
 * Input, and one that prints where an object is. Each action pairs a check of its JSON with a
 * function that starts it in the current frame; whatever needs later frames is given to the script
 * as an ongoing step that returns true while it has more to do. Finger changes pass through down,
 * move and up, which keep the primary pointer in step with finger 0. Since move and up ignore a
 * finger that is not listed, an action has to press first.
 */
#include "app/InputActions.h"

#include "app/Script.h"
#include "app/Selector.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace kl::app {
namespace {

using Phase = Input::Touch::Phase;

// The pointer leads into in.touches, so a push_back can make it invalid; down takes the new
// entry's address only after adding it.
Input::Touch* touch(Input& in, int id) {
  for (Input::Touch& t : in.touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

// Finger 0 is the primary pointer, as the platform delivers a mouse.
void syncPrimary(Input& in) {
  // An ended touch no longer counts as held, but its position is still copied, so the pointer
  // rests where the finger lifted. If finger 0 is not listed, the last position stays.
  const Input::Touch* t = touch(in, 0);
  in.pointerHeld = t && t->phase != Phase::Ended;
  if (t) in.pointerPosition = t->position;
}

// Pressing an id that is already listed restarts its entry instead of adding a second, which touch
// would not find behind the first.
void down(Input& in, int id, Vec2 p) {
  Input::Touch* t = touch(in, id);
  if (!t) {
    in.touches.push_back({});
    t = &in.touches.back();
  }
  *t = {id, p, Vec2(0.f), Phase::Began};
  if (id == 0) in.pointerPressed = true;
  syncPrimary(in);
}

void move(Input& in, int id, Vec2 p) {
  Input::Touch* t = touch(in, id);
  if (!t) return;
  // Adds up rather than replaces, so moves of 3 and then 4 pixels report 7. The position must be
  // updated afterwards, because the step is measured from the old one.
  t->deltaPosition += p - t->position;
  t->position = p;
  // A finger that moves while its press is still new stays Began, so the start of the touch is not
  // hidden.
  if (t->phase != Phase::Began) t->phase = Phase::Moved;
  syncPrimary(in);
}

// The entry is only marked Ended, not erased, so that readers of the touch list can still see the
// lift.
void up(Input& in, int id) {
  Input::Touch* t = touch(in, id);
  if (!t) return;
  t->phase = Phase::Ended;
  if (id == 0) in.pointerReleased = true;
  syncPrimary(in);
}

// A JSON number that a float holds without becoming infinite.
bool isFloat(const Json& j) {
  // The type is tested first because get<double> throws for non-numbers. The comparison is made in
  // double, so 1e39 is refused before it could turn into an infinite float.
  return j.is_number() && std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool readPoint(const Json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !isFloat(j[0]) || !isFloat(j[1])) return false;
  out = Vec2(j[0].get<float>(), j[1].get<float>());
  return true;
}

// A missing duration is valid and gives 0, which motion carries out in one step.
bool readSeconds(const Json& v, float& out, std::string& error) {
  out = 0.f;
  if (!v.contains("seconds")) return true;
  if (!isFloat(v["seconds"]) || v["seconds"].get<double>() < 0) {
    error = "\"seconds\" needs a duration (0 or more)";
    return false;
  }
  out = v["seconds"].get<float>();
  return true;
}

// A movement from `a` to `b` over `seconds` of real time, one step per frame, then `finish`.
Script::Ongoing motion(double start, float seconds, std::function<void(Input&, float)> at,
                       std::function<void(Input&)> finish) {
  // With start 10 and seconds 2, a call at 10.5 gives t = 0.25. A zero duration skips the division
  // and goes to the end at once. The last call places the finger at t = 1 and lifts it after that;
  // in the other order move would turn Ended back into Moved.
  return [=](Engine& e, double now, std::string&) {
    const float t = seconds <= 0 ? 1.f : std::clamp(float((now - start) / seconds), 0.f, 1.f);
    at(e.input(), t);
    if (t < 1.f) return true;
    finish(e.input());
    return false;
  };
}

}  // namespace

void defineInputScriptActions() {
  Script::define("tap", {&checkSelector, [](Engine& engine, const Json& v, Script& script, std::string& error) {
                           GameObject* o = resolveSelector(engine.scene(), v, error);
                           if (!o) return false;
                           Camera* cam = Camera::main(engine.scene());
                           if (!cam) {
                             error = "tap needs a main camera in the scene";
                             return false;
                           }
                           const Vec3 s = cam->worldToScreenPoint(o->transform().position());
                           if (s.z <= 0) {
                             error = "\"" + o->path() + "\" is behind the main camera";
                             return false;
                           }
                           down(engine.input(), 0, Vec2(s.x, s.y));
                           // Released in the next frame, as a quick tap is.
                           script.addOngoing([](Engine& e, double, std::string&) {
                             up(e.input(), 0);
                             return false;
                           });
                           return true;
                         }});
  // Where an element is on the window, for tests that press it through the window system:
  // "locate <path> <x> <y>" in window pixels from the top left (an interface element's centre,
  // else the object's position seen through the main camera).
  Script::define("locate", {&checkSelector, [](Engine& engine, const Json& v, Script&, std::string& error) {
                              GameObject* o = resolveSelector(engine.scene(), v, error);
                              if (!o) return false;
                              UiSystem* ui = engine.module<UiSystem>();
                              std::optional<Vec2> p = ui ? ui->screenPointOf(*o) : std::nullopt;
                              if (!p) {
                                Camera* cam = Camera::main(engine.scene());
                                const Vec3 s =
                                    cam ? cam->worldToScreenPoint(o->transform().position()) : Vec3(0, 0, -1);
                                if (s.z <= 0) {
                                  error = "\"" + o->path() + "\" is not on the screen";
                                  return false;
                                }
                                p = Vec2(s.x, s.y);
                              }
                              // Engine points count y from the bottom, the printed ones from the
                              // top: on a window 720 high, y = 700 prints as 20. The flush lets a
                              // process reading the output through a pipe see the line at once.
                              std::printf("locate %s %d %d\n", o->path().c_str(), static_cast<int>(std::lround(p->x)),
                                          static_cast<int>(std::lround(engine.screen().height - p->y)));
                              std::fflush(stdout);
                              return true;
                            }});
  Script::define("click", {&checkSelector, [](Engine& engine, const Json& v, Script& script, std::string& error) {
                             GameObject* o = resolveSelector(engine.scene(), v, error);
                             if (!o) return false;
                             UiSystem* ui = engine.module<UiSystem>();
                             const std::optional<Vec2> p = ui ? ui->screenPointOf(*o) : std::nullopt;
                             if (!p) {
                               error = "\"" + o->path() + "\" is not an interface element on the screen";
                               return false;
                             }
                             down(engine.input(), 0, *p);
                             script.addOngoing([](Engine& e, double, std::string&) {
                               up(e.input(), 0);
                               return false;
                             });
                             return true;
                           }});
  Script::define(
      "drag", {[](const Json& v, std::string& error) {
                 Vec2 p;
                 float s;
                 // value() throws on anything but an object, hence the order; a missing key
                 // becomes null, which readPoint refuses.
                 if (!v.is_object() || !readPoint(v.value("from", Json()), p) || !readPoint(v.value("to", Json()), p)) {
                   error = "needs {\"from\": [x, y], \"to\": [x, y], \"seconds\": s}";
                   return false;
                 }
                 return readSeconds(v, s, error);
               },
               [](Engine& engine, const Json& v, Script& script, std::string& error) {
                 Vec2 from, to;
                 float seconds;
                 // The results can be ignored since the check above has tested these same fields;
                 // indexing a const Json also needs the keys to exist.
                 readPoint(v["from"], from);
                 readPoint(v["to"], to);
                 readSeconds(v, seconds, error);
                 down(engine.input(), 0, from);
                 script.addOngoing(motion(
                     engine.time().unscaledTime, seconds,
                     [=](Input& in, float t) { move(in, 0, glm::mix(from, to, t)); }, [](Input& in) { up(in, 0); }));
                 return true;
               }});
  Script::define("pinch", {[](const Json& v, std::string& error) {
                             float s;
                             if (!v.is_object() || !isFloat(v.value("from", Json())) ||
                                 !isFloat(v.value("to", Json())) || v["from"].get<double>() < 0 ||
                                 v["to"].get<double>() < 0) {
                               error = "needs {\"from\": pixels, \"to\": pixels, \"seconds\": s} (finger distances)";
                               return false;
                             }
                             return readSeconds(v, s, error);
                           },
                           [](Engine& engine, const Json& v, Script& script, std::string& error) {
                             const float from = v["from"].get<float>(), to = v["to"].get<float>();
                             float seconds;
                             readSeconds(v, seconds, error);
                             const Vec2 centre(engine.screen().width / 2.f, engine.screen().height / 2.f);
                             // Fingers 0 and 1 lie level, half the distance to each side of the
                             // centre. On an 800 by 600 screen a pinch from 100 to 200 begins at x
                             // = 350 and 450 and is at 325 and 475 halfway.
                             auto place = [centre](Input& in, float distance, bool begin) {
                               const Vec2 a = centre - Vec2(distance / 2, 0), b = centre + Vec2(distance / 2, 0);
                               if (begin) {
                                 down(in, 0, a);
                                 down(in, 1, b);
                               } else {
                                 move(in, 0, a);
                                 move(in, 1, b);
                               }
                             };
                             place(engine.input(), from, true);
                             script.addOngoing(motion(
                                 engine.time().unscaledTime, seconds,
                                 [=](Input& in, float t) { place(in, from + (to - from) * t, false); },
                                 [](Input& in) {
                                   up(in, 0);
                                   up(in, 1);
                                 }));
                             return true;
                           }});
}

}  // namespace kl::app
