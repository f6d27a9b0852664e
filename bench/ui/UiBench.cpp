// Cost of one interface frame on a large HUD: the layout pass, a hit test and building the
// draw list (which sets every label's text); and of a battle's world-space health bars (a
// canvas with a back and a fill on every enemy) while the enemies walk: the layout as the
// interface runs it (only what changed), a full layout pass for comparison, and the draw list,
// whole and as the renderer builds its world part (the bars' rectangles as instanced quads).
// Prints medians of repeated runs; asserts nothing.

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double medianMicros(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = Clock::now();
    f(i);
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// `panels` rows, each with a layout group of `cells` buttons carrying an image and a label.
void buildHud(kl::Scene& s, int panels, int cells) {
  kl::GameObject& canvas = s.createObject("HUD");
  canvas.addComponent<kl::Canvas>();
  canvas.addComponent<kl::Rect>();
  for (int p = 0; p < panels; ++p) {
    kl::GameObject& row = s.createObject("Row", &canvas);
    kl::Rect& r = row.addComponent<kl::Rect>();
    r.setAnchoredPosition({0.f, static_cast<float>(p % 10) * 60.f - 300.f});
    r.setSizeDelta({1200.f, 56.f});
    row.addComponent<kl::HorizontalLayoutGroup>().spacing = 4.f;
    for (int c = 0; c < cells; ++c) {
      kl::GameObject& cell = s.createObject("Cell", &row);
      cell.addComponent<kl::Rect>().setSizeDelta({100.f, 56.f});
      cell.addComponent<kl::Image>();
      cell.addComponent<kl::Button>();
      kl::GameObject& text = s.createObject("Text", &cell);
      text.addComponent<kl::Rect>().stretch();
      kl::Label& l = text.addComponent<kl::Label>();
      l.bestFit = true;
      l.text = std::to_string(p * cells + c);
      l.text.insert(0, 1, '+');
    }
  }
}

// `count` enemies, each with a health bar laid out like the game's.
std::vector<kl::GameObject*> buildBars(kl::Scene& s, int count) {
  std::vector<kl::GameObject*> enemies;
  for (int i = 0; i < count; ++i) {
    kl::GameObject& e = s.createObject("Enemy");
    kl::GameObject& bar = s.createObject("HealthBar", &e);
    bar.transform().setLocalPosition({0.f, 2.3f, 0.f});
    bar.transform().setLocalScale(kl::Vec3(0.012f));
    bar.addComponent<kl::Canvas>().setRenderMode(kl::RenderMode::WorldSpace);
    bar.addComponent<kl::Rect>().setSizeDelta({110.f, 16.f});
    kl::GameObject& back = s.createObject("Back", &bar);
    back.addComponent<kl::Rect>().stretch();
    back.addComponent<kl::Image>().raycastTarget = false;
    kl::GameObject& fill = s.createObject("Fill", &back);
    kl::Rect& r = fill.addComponent<kl::Rect>();
    r.stretch();
    r.setPivot({0.f, 0.5f});
    r.setAnchoredPosition({2.f, 0.f});
    r.setSizeDelta({-4.f, -4.f});
    fill.addComponent<kl::Image>().raycastTarget = false;
    fill.transform().setLocalScale({0.5f + 0.5f * static_cast<float>(i % 2), 1.f, 1.f});
    enemies.push_back(&e);
  }
  return enemies;
}

}  // namespace

int main() {
  for (const int bars : {1000, 10000}) {
    kl::Engine engine;
    kl::UiSystem ui(engine);
    const std::vector<kl::GameObject*> enemies = buildBars(engine.scene(), bars);
    auto walk = [&](int i) {
      for (kl::GameObject* e : enemies) e->transform().setPosition({0.01f * static_cast<float>(i), 0.f, 0.f});
    };
    ui.layoutNow();
    const double layout = medianMicros(51, [&](int i) {
      walk(i);
      ui.layoutNow();
    });
    kl::UiFrame frame;
    const double full = medianMicros(11, [&](int) { kl::UiLayout::run(engine.scene(), ui.screenSize(), frame); });
    const double draw = medianMicros(11, [&](int i) {
      walk(i);
      ui.drawList();
    });
    const double world = medianMicros(11, [&](int i) {
      walk(i);
      ui.worldDraw();
    });
    std::printf(
        "%5d health bars: layout %8.1f us (full pass %8.1f us), draw list (layout included) %8.1f us, "
        "as instanced quads %8.1f us\n",
        bars, layout, full, draw, world);
  }

  for (const auto& [panels, cells] : {std::pair{10, 10}, std::pair{50, 10}, std::pair{200, 10}}) {
    kl::Engine engine;
    kl::UiSystem ui(engine);
    buildHud(engine.scene(), panels, cells);
    const int elements = panels * (cells * 2 + 1);
    const double layout = medianMicros(51, [&](int) { ui.layoutNow(); });
    const double hit = medianMicros(51, [&](int i) { ui.elementAt({static_cast<float>(i * 25 % 1280), 360.f}); });
    ui.drawList();  // first build sets every label once
    const double draw = medianMicros(51, [&](int) { ui.drawList(); });
    std::printf("%5d elements: layout %8.1f us, hit test %7.1f us, draw list (layout included) %8.1f us\n", elements,
                layout, hit, draw);
  }
}
