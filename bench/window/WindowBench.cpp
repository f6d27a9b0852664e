// bench_window: time to the first frame of level 1 in a real window, as keepline starts it:
// window and GL context, renderer and shaders, content and scene, then the first frame drawn
// and presented (glFinish, so the time is the picture's, not the queue's). Prints the median of
// 5 starts and of each phase. Needs a display: run under xvfb-run (software GL there: times
// are for comparing builds, not phones). The machine may be shared: figures are noisy.

#include "app/GameRuntime.h"
#include "app/Run.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Start {
  double window, content, frame, total;
};

Start startOnce() {
  kl::test::TempDir dir;
  std::string error;
  const auto t0 = Clock::now();
  kl::SdlPlatform::WindowOptions w;
  w.width = 1280;
  w.height = 720;
  auto platform = kl::SdlPlatform::open(w, error);
  std::unique_ptr<kl::Renderer> renderer;
  if (platform) renderer = kl::Renderer::create(&kl::SdlPlatform::glProcAddress, platform->gles(), error);
  if (!renderer) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    std::exit(1);
  }
  const auto t1 = Clock::now();
  auto data = kl::DataDirectory::open(dir.str(), error);
  kl::MemoryClipboard clipboard;
  kl::SilentAudioBackend silence;
  Start s{};
  {
    kl::app::GameRuntime game(*data, clipboard, silence, KL_SOURCE_DIR "/content");
    game.engine.screen() = {platform->pixelWidth(), platform->pixelHeight()};
    game.engine.addModule(*renderer);
    std::string problems;
    if (!game.loadProject(problems) || !game.engine.loadSceneNow(1)) {
      std::fprintf(stderr, "level 1 does not start:\n%s", problems.c_str());
      std::exit(1);
    }
    const auto t2 = Clock::now();
    platform->frameSeconds();
    game.engine.input().beginFrame();
    platform->pollEvents(game.engine);
    game.engine.frame(1.f / 60.f);
    platform->present();
    auto finish = reinterpret_cast<void (*)()>(kl::SdlPlatform::glProcAddress("glFinish"));
    if (finish) finish();
    const auto t3 = Clock::now();
    s = {ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t0, t3)};
  }
  renderer.reset();
  return s;
}

}  // namespace

int main() {
  kl::app::registerAllTypes();
  std::vector<double> window, content, frame, total;
  for (int i = 0; i < 5; ++i) {
    const Start s = startOnce();
    window.push_back(s.window);
    content.push_back(s.content);
    frame.push_back(s.frame);
    total.push_back(s.total);
  }
  std::printf(
      "level 1 in a window, median of 5 starts: window + GL %.0f ms, content + scene %.0f ms, first frame "
      "%.0f ms; time to first frame %.0f ms\n",
      median(window), median(content), median(frame), median(total));
  return 0;
}
