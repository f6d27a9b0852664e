#include "engine/platform/sdl/SdlPlatform.h"

#include "engine/core/Engine.h"

#include <SDL.h>

#include <chrono>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kl {

namespace {

#ifdef KL_GLES
constexpr bool kPreferGles = true;
#else
constexpr bool kPreferGles = false;
#endif

void requestContext(bool gles) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own framebuffers and copies the result to the window, so the
  // window needs neither depth nor alpha.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::open(const WindowOptions& options, std::string& error) {
  // The platform turns the mouse into touches itself (finger id 0); SDL's own translations in
  // either direction would deliver every press twice. Hints must be set before SDL_Init.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // A phone game is held one way: on devices the screen stays in landscape whichever way the
  // phone turns (desktop windows ignore the hint and keep whatever size they are given).
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  auto last = std::chrono::steady_clock::now();
  std::vector<StartStep> steps;
  auto step = [&](const char* name) {
    const auto now = std::chrono::steady_clock::now();
    steps.push_back({name, std::chrono::duration<double, std::milli>(now - last).count()});
    last = now;
  };
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  std::unique_ptr<SdlPlatform> p;
  std::string why;
  // On X11, EGL first: SDL's GLX path makes a throw-away window and context to read GLX's
  // extensions before it makes the real ones, which on software GL is a fifth of the time to
  // the first frame's start. A system without EGL gets GLX. SDL picks the interface when its
  // video starts, so video starts again for the second. (Other platforms ignore the hint;
  // SDL_VIDEO_X11_FORCE_EGL=0 in the environment asks for GLX.)
  for (const char* egl : {"1", "0"}) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, egl);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return nullptr;
    }
    step("SDL video");
    p.reset(new SdlPlatform);
    for (bool gles : {kPreferGles, !kPreferGles}) {
      requestContext(gles);
      p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
      if (!p->window_) {
        why = std::string("cannot open a window: ") + SDL_GetError();
        break;  // no display, or no such GL interface: a different context will not help
      }
      step("window");
      p->context_ = SDL_GL_CreateContext(p->window_);
      step("context");
      if (p->context_) {
        p->gles_ = gles;
        break;
      }
      why = std::string("cannot make an OpenGL ") + (gles ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError();
      SDL_DestroyWindow(p->window_);
      p->window_ = nullptr;
    }
    if (p->context_) break;
    p.reset();  // shuts SDL video down again
  }
  if (!p) {
    error = why;
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  p->updateSize();
  p->startSteps_ = std::move(steps);
  p->lastCounter_ = SDL_GetPerformanceCounter();
  return p;
}

SdlPlatform::~SdlPlatform() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::updateSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  pointWidth_ = w;
  SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
  input_.setViewport(Vec2(float(w), float(h)), Vec2(float(pixelWidth_), float(pixelHeight_)));
}

bool SdlPlatform::pollEvents(Engine& engine) {
  bool open = true;
  input_.applyHeld(engine.input());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (input_.handle(e, engine.input())) {
      case SdlInput::Notice::Quit:
        open = false;
        break;
      case SdlInput::Notice::FocusLost:
        engine.focusLost();
        break;
      case SdlInput::Notice::Resized:
        updateSize();
        break;
      case SdlInput::Notice::None:
        break;
    }
  }
  input_.finishEvents(engine.input());
  return open;
}

void SdlPlatform::present() { SDL_GL_SwapWindow(window_); }

double SdlPlatform::frameSeconds() {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double seconds = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  return seconds;
}

void* SdlPlatform::glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

std::string SdlPlatform::prefPath() {
  char* path = SDL_GetPrefPath("", "Keepline");
  if (!path) return {};
  std::string p(path);
  SDL_free(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

void (*SdlPlatform::dataWriteBack())() {
#ifdef __EMSCRIPTEN__
  // The page's script mounts the data directory on IndexedDB and loads it before main();
  // keeplineStore writes it back (one write at a time, repeated when a change came meanwhile).
  return [] {
    EM_ASM({
      if (Module.keeplineStore) Module.keeplineStore();
    });
  };
#else
  return nullptr;
#endif
}

}  // namespace kl
