/*
 * Sorts each SDL event into a Notice for the caller, a change to Input through apply(), or the
 * held_ queue when it has to wait a frame. Mouse and fingers share press, move and release, which
 * update the touch list and the pointer together, while the wheel edits its own two touches and
 * leaves the pointer alone. Each frame runs applyHeld, then handle per event, then finishEvents.
 * The finger, button and pinch state kept here lasts across frames and names touches by id.
 */
#include "engine/platform/sdl/SdlInput.h"

#include <algorithm>
#include <string>

namespace kl {

// The floor of 1 keeps the division in fromWindow finite when a size is zero.
void SdlInput::setViewport(Vec2 windowSize, Vec2 pixelSize) {
  windowSize_ = glm::max(windowSize, Vec2(1.f));
  pixelSize_ = glm::max(pixelSize, Vec2(1.f));
}

// With a 1280x720 window of 2560x1440 pixels, (100, 20) becomes (200, 1400): scaled by 2, then y
// flipped.
Vec2 SdlInput::fromWindow(float x, float y) const {
  const Vec2 scale = pixelSize_ / windowSize_;
  return {x * scale.x, pixelSize_.y - y * scale.y};
}

// SDL gives finger positions as fractions with y down, so (0.25, 0.25) on 1280x720 pixels is (320,
// 540).
Vec2 SdlInput::fromNormalized(float x, float y) const { return {x * pixelSize_.x, (1.f - y) * pixelSize_.y}; }

int SdlInput::freeFingerId(const Input& input) const {
  // Ended touches still occupy their id until the next frame clears them.
  for (int id = 0;; ++id)
    if (std::none_of(input.touches.begin(), input.touches.end(),
                     [&](const Input::Touch& t) { return t.fingerId == id; }))
      return id;
}

Input::Touch* SdlInput::touch(Input& input, int fingerId) const {
  return const_cast<Input::Touch*>(touch(static_cast<const Input&>(input), fingerId));
}

// Skips ended touches, so a lifted finger can't be moved or released again. The result points into
// input.touches and is invalid once a touch is added.
const Input::Touch* SdlInput::touch(const Input& input, int fingerId) const {
  for (const Input::Touch& t : input.touches)
    if (t.fingerId == fingerId && t.phase != Input::Touch::Phase::Ended) return &t;
  return nullptr;
}

void SdlInput::press(Input& input, int fingerId, Vec2 at) {
  input.touches.push_back({fingerId, at, Vec2(0.f), Input::Touch::Phase::Began});
  // Only a press made while no finger drives the pointer takes it; a second finger adds a touch
  // but leaves the pointer where it is.
  if (pointerFinger_ < 0) {
    pointerFinger_ = fingerId;
    input.pointerHeld = true;
    input.pointerPressed = true;
    input.pointerPosition = at;
  }
}

void SdlInput::move(Input& input, int fingerId, Vec2 to) {
  if (Input::Touch* t = touch(input, fingerId)) {
    // Deltas add up over the frame: moves from 10 to 14 to 20 leave a delta of 10.
    t->deltaPosition += to - t->position;
    t->position = to;
    // Began has to survive a move, since endsNewTouch recognises a new press by it.
    if (t->phase != Input::Touch::Phase::Began) t->phase = Input::Touch::Phase::Moved;
  }
  if (fingerId == pointerFinger_) input.pointerPosition = to;
}

void SdlInput::release(Input& input, int fingerId, Vec2 at) {
  // Must come before the phase changes, because touch() no longer finds an ended touch.
  move(input, fingerId, at);
  if (Input::Touch* t = touch(input, fingerId)) t->phase = Input::Touch::Phase::Ended;
  if (fingerId == pointerFinger_) {
    pointerFinger_ = -1;
    input.pointerHeld = false;
    input.pointerReleased = true;
  }
}

void SdlInput::finishEvents(Input& input) {
  if (pinching_ && !wheelThisFrame_) {
    for (int id : pinchIds_)
      if (Input::Touch* t = touch(input, id)) t->phase = Input::Touch::Phase::Ended;
    pinching_ = false;
  }
  wheelThisFrame_ = false;
}

void SdlInput::wheel(Input& input, float notches) {
  // A purely horizontal scroll has no vertical notches and must not start a pinch.
  if (notches == 0.f) return;
  wheelThisFrame_ = true;
  if (!pinching_) {
    pinching_ = true;
    pinchCentre_ = mousePosition_;
    pinchRadius_ = kPinchRadius;
    for (int& id : pinchIds_) {
      // Each id is taken after the previous touch was added, so the two differ: with touch 0 down
      // they are 1 and 2.
      id = freeFingerId(input);
      // Moved, not Began: the synthetic fingers are already down, so a pinch never presses
      // whatever is under the cursor.
      input.touches.push_back({id, pinchCentre_, Vec2(0.f), Input::Touch::Phase::Moved});
    }
    touch(input, pinchIds_[0])->position.x -= pinchRadius_;
    touch(input, pinchIds_[1])->position.x += pinchRadius_;
  }
  // Two notches take the radius from 100 to 120. The floor of 1 stops the fingers from crossing:
  // twelve notches back give 1, not -20.
  pinchRadius_ = std::max(1.f, pinchRadius_ + notches * kPinchStep);
  for (int i = 0; i < 2; ++i) {
    if (Input::Touch* t = touch(input, pinchIds_[i])) {
      const Vec2 to = pinchCentre_ + Vec2(i == 0 ? -pinchRadius_ : pinchRadius_, 0.f);
      t->deltaPosition += to - t->position;
      t->position = to;
      t->phase = Input::Touch::Phase::Moved;
    }
  }
}

SdlInput::Notice SdlInput::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      return Notice::Quit;
    case SDL_APP_WILLENTERBACKGROUND:
      return Notice::FocusLost;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return Notice::FocusLost;
        case SDL_WINDOWEVENT_CLOSE:
          return Notice::Quit;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return Notice::Resized;
        default:
          return Notice::None;
      }
    default:
      // Once one event waits for the next frame, the ones after it wait too: order is kept.
      if (!held_.empty() || endsNewTouch(e, input))
        held_.push_back(e);
      else
        apply(e, input);
      return Notice::None;
  }
}

// The first held event is applied unconditionally, so the queue shrinks on every call that finds
// one. Two quick clicks in one frame give a press in that frame, the release and second press in
// the next, and the last release in the one after.
void SdlInput::applyHeld(Input& input) {
  bool first = true;
  while (!held_.empty() && (first || !endsNewTouch(held_.front(), input))) {
    // Copied because pop_front destroys the element.
    const SDL_Event e = held_.front();
    held_.pop_front();
    apply(e, input);
    first = false;
  }
}

// Applies the same filters as apply(), so a release that apply() would ignore holds nothing back.
bool SdlInput::endsNewTouch(const SDL_Event& e, const Input& input) const {
  int fingerId = -1;
  if (e.type == SDL_MOUSEBUTTONUP) {
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
    fingerId = mouseFinger_;
  } else if (e.type == SDL_FINGERUP) {
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
    auto known =
        std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.sdl == e.tfinger.fingerId; });
    if (known == fingers_.end()) return false;
    fingerId = known->id;
  } else {
    return false;
  }
  const Input::Touch* t = touch(input, fingerId);
  return t && t->phase == Input::Touch::Phase::Began;
}

void SdlInput::apply(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      // Key repeats are dropped, so holding a key down adds its name once.
      if (e.key.repeat) return;
      // Android's back button is the desktop's Escape.
      const SDL_Keycode key = e.key.keysym.sym == SDLK_AC_BACK ? SDLK_ESCAPE : e.key.keysym.sym;
      const std::string name = SDL_GetKeyName(key);
      if (!name.empty()) input.keysPressed.push_back(name);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      mousePosition_ = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // mouseDown_ pairs presses with releases: a second press or a release without a press only
      // updates mousePosition_.
      if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
        mouseDown_ = true;
        mouseFinger_ = freeFingerId(input);
        press(input, mouseFinger_, mousePosition_);
      } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
        mouseDown_ = false;
        release(input, mouseFinger_, mousePosition_);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      mousePosition_ = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (mouseDown_)
        move(input, mouseFinger_, mousePosition_);
      else if (pointerFinger_ < 0)
        input.pointerPosition = mousePosition_;  // hover
      return;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      float notches = e.wheel.preciseY;
      // SDL negates the values of a flipped wheel; this restores the usual sign.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      wheel(input, notches);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // made from the mouse
      const Vec2 at = fromNormalized(e.tfinger.x, e.tfinger.y);
      auto known =
          std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.sdl == e.tfinger.fingerId; });
      if (e.type == SDL_FINGERDOWN) {
        // A repeated down for a finger already known would add a second touch.
        if (known != fingers_.end()) return;
        const int id = freeFingerId(input);
        fingers_.push_back({e.tfinger.fingerId, id});
        press(input, id, at);
      } else if (known != fingers_.end()) {
        if (e.type == SDL_FINGERMOTION) {
          move(input, known->id, at);
        } else {
          release(input, known->id, at);
          // Erased only after release() has read the id, as erasing invalidates the iterator.
          fingers_.erase(known);
        }
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace kl
