#pragma once

#include "engine/platform/sdl/SdlInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace kl {

class Engine;

/// The desktop and phone platform on SDL2: one resizable, high-DPI aware window with an
/// OpenGL 3.3 core context (OpenGL ES 3.0 when built with KEEPLINE_GLES, or when the desktop
/// context cannot be made), the frame clock from SDL's performance counter, input from mouse,
/// touch and keyboard (see SdlInput) and the per-user data directory (SdlClipboard is the
/// clipboard).
class SdlPlatform {
 public:
  struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Keepline";
    bool vsync = true;
  };

  /// Opens the window and its GL context; nullptr with `error` set when there is no display
  /// or no usable GL.
  static std::unique_ptr<SdlPlatform> open(const WindowOptions& options, std::string& error);
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  /// Feeds this frame's events into the engine's input (call after Input::beginFrame()),
  /// tells the engine when the application lost focus, and keeps the screen size current.
  /// Returns false once the player closed the window.
  bool pollEvents(Engine& engine);
  /// Shows the frame drawn into the window's framebuffer.
  void present();
  /// Real seconds since the previous call (the first call: since the window opened).
  double frameSeconds();

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  /// Pixels per window point (the device pixel ratio in a browser).
  float pixelDensity() const { return pointWidth_ > 0 ? float(pixelWidth_) / float(pointWidth_) : 1.f; }
  /// How long each step of open() took (SDL video, the window, the context), for the window
  /// bench; "window" includes the GL driver's loading.
  struct StartStep {
    const char* name;
    double ms;
  };
  const std::vector<StartStep>& startSteps() const { return startSteps_; }
  /// True when the context is OpenGL ES (shaders then start with "#version 300 es").
  bool gles() const { return gles_; }
  /// GL entry points for the renderer (SDL_GL_GetProcAddress; the same for GL and ES).
  static void* glProcAddress(const char* name);

  /// SDL's per-user writable directory for this game, without a trailing slash; empty when
  /// the system has none.
  static std::string prefPath();
  /// What must run after each change to the data directory for it to outlive the process: in
  /// the browser the files live in memory and this writes them back to the page's IndexedDB
  /// store; nullptr where the directory is on a real disk.
  static void (*dataWriteBack())();

 private:
  SdlPlatform() = default;
  void updateSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  int pointWidth_ = 0;
  std::uint64_t lastCounter_ = 0;
  SdlInput input_;
  std::vector<StartStep> startSteps_;
};

}  // namespace kl
