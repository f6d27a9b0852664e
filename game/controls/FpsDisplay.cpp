#include "game/controls/FpsDisplay.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <cstdio>

void FpsDisplay::update() { deltaTime += (time().unscaledDeltaTime - deltaTime) * 0.1f; }

std::string FpsDisplay::text(float s) {
  char buf[64];
  // The first frames, before the average has built up, would claim an absurd frame rate.
  const double fps = s > 1e-6f ? 1.0 / s : 0.0;
  std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", s * 1000.0, fps);
  return buf;
}

void FpsDisplay::drawGui() {
  kl::UiSystem* ui = engine().module<kl::UiSystem>();
  if (!ui) return;
  const int w = engine().screen().width, h = engine().screen().height;
  const int height = (h * 2) / 100;
  kl::GuiStyle style;
  style.alignment = kl::Alignment::UpperLeft;
  style.fontSize = static_cast<float>((h * 4) / 100);
  style.color = kl::Color{0, 0, 0.5f, 1};
  // Screen boxes have their origin at the bottom left: the top strip starts at h - height.
  ui->guiLabel(
      kl::Box{kl::Vec2(0, static_cast<float>(h - height)), kl::Vec2(static_cast<float>(w), static_cast<float>(height))},
      text(deltaTime), style);
}
