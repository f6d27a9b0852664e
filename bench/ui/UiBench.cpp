// Cost of one interface frame on a large HUD: the layout pass, a hit test and building the
// draw list (which sets every label's text). Prints medians of repeated runs; asserts nothing.

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Rect.h"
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
    r.anchoredPosition = {0.f, static_cast<float>(p % 10) * 60.f - 300.f};
    r.sizeDelta = {1200.f, 56.f};
    row.addComponent<kl::HorizontalLayoutGroup>().spacing = 4.f;
    for (int c = 0; c < cells; ++c) {
      kl::GameObject& cell = s.createObject("Cell", &row);
      cell.addComponent<kl::Rect>().sizeDelta = {100.f, 56.f};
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

}  // namespace

int main() {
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
