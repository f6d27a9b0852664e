#include "engine/ui/UiLayout.h"

#include "engine/core/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"

#include <algorithm>

namespace kl {
namespace {

void place(Transform& t, Vec2 pivotPosition) {
  const Vec3 p = t.localPosition();
  if (p.x != pivotPosition.x || p.y != pivotPosition.y) t.setLocalPosition(Vec3(pivotPosition, p.z));
}

// Everything an object contributes apart from its own geometry; returns the group state for
// its children.
CanvasGroup::State visit(GameObject& o, CanvasGroup::State group, int canvas, UiFrame& out) {
  for (const CanvasGroup* g : o.getComponents<CanvasGroup>())
    if (g->isEnabled()) group = g->apply(group);
  for (Selectable* s : o.getComponents<Selectable>()) {
    if (!s->isActiveAndEnabled()) continue;
    s->applyTint(group.interactable);
    if (auto* slider = dynamic_cast<Slider*>(s)) slider->updateVisuals();
    if (auto* d = dynamic_cast<Dropdown*>(s); d && d->isShown()) out.openLists.push_back({Ref<Dropdown>(d), canvas});
  }
  if (Rect* r = o.getComponent<Rect>()) out.nodes.push_back({Ref<GameObject>(o), Ref<Rect>(r), canvas, group});
  return group;
}

void walk(GameObject& parent, Box frame, CanvasGroup::State group, int canvas, UiFrame& out) {
  std::vector<GameObject*> kids;
  for (Transform* t : parent.transform().children()) {
    GameObject& g = t->gameObject();
    if (g.activeInHierarchy() && !g.removing()) kids.push_back(&g);
  }

  // A layout group drives the boxes of its participating children.
  std::vector<Box> driven(kids.size());
  std::vector<char> isDriven(kids.size(), 0);
  const LayoutGroup* layout = parent.getComponent<LayoutGroup>();
  if (layout && layout->isEnabled()) {
    std::vector<const Rect*> rects;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (const Rect* r = kids[i]->getComponent<Rect>(); r && !r->ignoreLayout) {
        rects.push_back(r);
        which.push_back(i);
      }
    const std::vector<Box> boxes = layout->arrange(rects, frame);
    for (std::size_t k = 0; k < which.size() && k < boxes.size(); ++k) {
      driven[which[k]] = boxes[k];
      isDriven[which[k]] = 1;
    }
  }

  for (std::size_t i = 0; i < kids.size(); ++i) {
    GameObject& child = *kids[i];
    Box childFrame;
    if (Rect* r = child.getComponent<Rect>()) {
      Vec2 size, pivotPos;
      if (isDriven[i]) {
        size = driven[i].size;
        pivotPos = driven[i].min + r->pivot * size;
      } else {
        const Vec2 aMin = frame.min + r->anchorMin * frame.size;
        const Vec2 aMax = frame.min + r->anchorMax * frame.size;
        size = aMax - aMin + r->sizeDelta;
        pivotPos = aMin + (aMax - aMin) * r->pivot + r->anchoredPosition;
      }
      r->setLayout(size, r->pivot);
      place(child.transform(), pivotPos);
      childFrame = r->localBox();
    }
    const CanvasGroup::State inner = visit(child, group, canvas, out);
    walk(child, childFrame, inner, canvas, out);
  }
}

}  // namespace

void UiLayout::run(Scene& scene, Vec2 screen, UiFrame& out) {
  out.clear();
  std::vector<Canvas*> roots;
  for (Canvas* c : scene.findAll<Canvas>())
    if (c->isActiveAndEnabled() && Canvas::rootOf(c->gameObject()) == c) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    const bool aw = a->renderMode == RenderMode::WorldSpace, bw = b->renderMode == RenderMode::WorldSpace;
    if (aw != bw) return aw;
    return a->sortOrder < b->sortOrder;
  });

  for (Canvas* c : roots) {
    const int index = static_cast<int>(out.canvases.size());
    UiCanvasEntry entry{Ref<Canvas>(c), c->renderMode == RenderMode::WorldSpace, c->sortOrder};
    GameObject& root = c->gameObject();
    Rect* r = root.getComponent<Rect>();
    Box frame;
    if (!entry.worldSpace) {
      // The canvas covers the screen: centred, scaled from canvas units to pixels.
      entry.scale = c->scaleFor(screen);
      const Vec2 size = screen / entry.scale;
      Transform& t = root.transform();
      if (t.position() != Vec3(screen * 0.5f, 0.f)) t.setPosition(Vec3(screen * 0.5f, 0.f));
      if (t.rotation() != Quat(1, 0, 0, 0)) t.setRotation(Quat(1, 0, 0, 0));
      if (t.localScale() != Vec3(entry.scale, entry.scale, 1.f)) t.setLocalScale(Vec3(entry.scale, entry.scale, 1.f));
      if (r) r->setLayout(size, Vec2(0.5f));
      frame = {-size * 0.5f, size};
    } else if (r) {
      r->setLayout(r->sizeDelta, r->pivot);
      frame = r->localBox();
    }
    entry.begin = out.nodes.size();
    out.canvases.push_back(entry);
    const GameObject* above = root.parent();
    const CanvasGroup::State group =
        visit(root, above ? CanvasGroup::stateAt(*above) : CanvasGroup::State{}, index, out);
    walk(root, frame, group, index, out);
    out.canvases[static_cast<std::size_t>(index)].end = out.nodes.size();
  }
}

}  // namespace kl
