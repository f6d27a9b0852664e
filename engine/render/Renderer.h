#pragma once

#include "engine/core/Engine.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/gl/GlApi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kl {

struct CameraView;

/// The OpenGL renderer: an engine module that draws the active scene every frame. render()
/// draws the 3D world (shadow map from the scene's Light, then every MeshRenderer in instanced
/// batches, opaque before transparent, then line renderers, particles, world labels and
/// world-space canvases) into an offscreen buffer at the quality level's scale and samples;
/// endRender() draws the screen-space interface and this frame's immediate-mode labels over
/// it at full resolution and puts it in the window's framebuffer. The frame is as large as the
/// engine's Screen, and the quality level (RenderQuality) is the engine's. Windowed runs add one;
/// headless runs add none, and nothing in the game needs it to exist.
/// Needs a current GL 3.3 core or GL ES 3.0 context for its whole life.
class Renderer : public EngineModule {
 public:
  struct Stats {
    int drawCalls = 0;        // all GL draw calls of the frame, shadow pass included
    int shadowDrawCalls = 0;  // of which in the shadow pass
    int instances = 0;        // mesh instances drawn in the main pass
  };

  /// Loads GL through `loader` and builds the shaders; nullptr with `error` on failure.
  static std::unique_ptr<Renderer> create(gl::ProcLoader loader, bool gles, std::string& error);
  ~Renderer() override;

  /// The quality level of the last frame: each frame applies Engine::qualityLevel().
  int quality() const { return qualityLevel_; }
  const RenderQuality& qualitySettings() const { return quality_; }

  /// Writes the last finished frame as a PNG; false with `error` when there is none yet or
  /// the file cannot be written.
  bool screenshot(const std::string& file, std::string& error) const;
  const Stats& stats() const { return stats_; }

  /// What getting ready cost, step by step, in milliseconds: compiling the shaders, linking
  /// each program, the first uploads, each scene start's uploads (the window bench prints them).
  struct StartStep {
    std::string name;
    double ms = 0;
  };
  const std::vector<StartStep>& startSteps() const { return startSteps_; }

  /// Puts what the entering scene shows on the GPU before its first frame: the sprites of all
  /// its images (shown or not: with mipmaps made on the CPU that costs a few ms), the frame
  /// buffers and the shadow map at the quality level. Sprites made later are uploaded when first
  /// drawn.
  void sceneStarting(Scene& scene) override;
  /// Off: frames run without drawing (a battle replayed as fast as it goes); the window keeps
  /// the last picture drawn.
  void setDrawing(bool on) { drawing_ = on; }
  void render(Scene& scene) override;
  void endRender(Scene& scene) override;

 private:
  struct Gl;
  Renderer();
  void drawWorld(Scene& scene);
  void drawEffects(Scene& scene, const CameraView& camera);
  // A clock for startSteps_: each call records the time since the previous one (or since this).
  std::function<void(const char*)> startClock();
  // Software GL builds a program again for each state and kind of texture it is first drawn
  // with. From a scene's second frame on, each frame has it build one that the scene has not
  // needed yet but may later, in this order, with draws that leave no pixel: the instanced
  // rectangles (the first health bar), meshes in the transparent state (the first range ring),
  // the sprites of the scene's images (the first menu that shows one).
  enum class Warm { None, Instanced, Transparent, Sprites };
  Warm warm_ = Warm::None;  // this frame's
  int sceneFrames_ = 0;     // frames drawn since the scene started
  bool transparentDrawn_ = false;

  std::unique_ptr<Gl> gl_;
  int qualityLevel_ = 1;
  RenderQuality quality_ = RenderQuality::level(1);
  bool frameDrawn_ = false;
  bool drawing_ = true;
  Stats stats_;
  std::vector<StartStep> startSteps_;
};

}  // namespace kl
