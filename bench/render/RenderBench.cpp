// bench_render: draw calls and frame time of a battlefield with 1, 100 and 1,000 enemies
// (body, head, shield: three meshes each) in a real GL window. Needs a display: run under
// xvfb-run, or with SDL_VIDEODRIVER=offscreen. Software GL (llvmpipe) times are for comparing
// builds, not phones.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <chrono>
#include <cstdio>
#include <memory>

using namespace kl;

namespace {

// Draws a field of three-part figures for each pairing of enemy count and quality level, and
// prints one table row per pairing. The window and the renderer are created once and shared by all
// the cases, while each case gets a new engine and scene. Within a case the renderer is attached,
// buildField fills the scene, one frame runs untimed, and the next 20 are timed as a single span.
// The renderer is detached again before that engine is destroyed.
void addPart(Scene& s, GameObject& parent, MeshShape mesh, Vec3 at, Vec3 scale, Color color) {
  GameObject& o = s.createObject("part", &parent);
  o.transform().setLocalPosition(at);
  o.transform().setLocalScale(scale);
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = mesh;
  r.color = color;
}

// Enemies stand one unit apart in rows of 40: number 85 gets x = 5 - 20 = -15 and z = 2 - 12 =
// -10. A thousand of them fill 25 rows, from z = -12 to 12.
void buildField(Engine& engine, int enemies) {
  engine.setScene(std::make_unique<Scene>(engine, "bench"));
  // Taken only after setScene, which replaces the scene an earlier reference would point to.
  Scene& s = engine.scene();
  GameObject& cam = s.createObject("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 30, -28});
  cam.transform().setRotation(eulerDegrees({50, 0, 0}));
  cam.addComponent<Camera>().fieldOfView = 40.f;
  s.createObject("Sun").addComponent<Light>().transform().setRotation(eulerDegrees({50, 115, 0}));
  GameObject& ground = s.createObject("Ground");
  ground.transform().setLocalScale({6, 1, 6});
  ground.addComponent<MeshRenderer>().mesh = MeshShape::Plane;
  for (int i = 0; i < enemies; ++i) {
    // Carries no mesh itself; its three child parts are what is drawn, placed by offsets local to
    // it.
    GameObject& e = s.createObject("Enemy");
    e.transform().setPosition({float(i % 40) - 20.f, 0.f, float(i / 40) - 12.f});
    addPart(s, e, MeshShape::Capsule, {0, 0.7f, 0}, {0.35f, 0.35f, 0.35f}, Color::bytes(196, 74, 58));
    addPart(s, e, MeshShape::Sphere, {0, 1.25f, 0}, Vec3(0.3f), Color::bytes(240, 201, 160));
    addPart(s, e, MeshShape::Box, {0.1f, 0.7f, 0.25f}, {0.4f, 0.5f, 0.06f}, Color::bytes(138, 106, 58));
  }
}

}  // namespace

int main() {
  std::string error;
  SdlPlatform::WindowOptions w;
  w.width = 640;
  w.height = 360;
  // With vsync on, present() could wait for the display, and the times would show its refresh rate
  // instead of the drawing cost.
  w.vsync = false;
  auto platform = SdlPlatform::open(w, error);
  if (!platform) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return 1;
  }
  // Needs the open window's GL context, so it comes second; being declared later, it is also
  // destroyed before the platform.
  auto renderer = Renderer::create(&SdlPlatform::glProcAddress, platform->gles(), error);
  if (!renderer) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return 1;
  }
  std::printf("%-9s %-8s %-11s %-13s %s\n", "enemies", "quality", "draw calls", "shadow draws", "ms/frame");
  for (int enemies : {1, 100, 1000}) {
    for (int quality : {1, 4}) {
      Engine engine;
      // Read back in pixels, since a high-density display can give more than the 640 x 360 asked
      // for.
      engine.screen() = {platform->pixelWidth(), platform->pixelHeight()};
      engine.addModule(*renderer);
      engine.setQualityLevel(quality);
      buildField(engine, enemies);
      engine.frame(1.f / 60.f);  // warm-up: buffers and shaders settle
      constexpr int frames = 20;
      const auto start = std::chrono::steady_clock::now();
      for (int f = 0; f < frames; ++f) {
        // Event polling and present() lie inside the timed span, so ms covers them as well as the
        // engine's frame.
        platform->pollEvents(engine);
        engine.frame(1.f / 60.f);
        platform->present();
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const Renderer::Stats& st = renderer->stats();
      std::printf("%-9d %-8d %-11d %-13d %.2f\n", enemies, quality, st.drawCalls, st.shadowDrawCalls, ms / frames);
      // The renderer outlives this engine, so it must be detached before the engine goes out of
      // scope and the next case attaches it.
      engine.removeModule(*renderer);
    }
  }
  return 0;
}
