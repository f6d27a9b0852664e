#include "engine/ui/UiLayout.h"

#include "engine/core/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiElement.h"

#include <algorithm>
#include <unordered_map>

namespace kl {
namespace {

void place(Transform& t, Vec2 pivotPosition) {
  const Vec3 p = t.localPosition();
  if (p.x != pivotPosition.x || p.y != pivotPosition.y) t.setLocalPosition(Vec3(pivotPosition, p.z));
}

// Everything an object contributes apart from its own geometry; returns the group state for
// its children.
CanvasGroup::State visit(GameObject& o, const UiParts& parts, CanvasGroup::State group, int canvas, UiFrame& out) {
  if (parts.group && parts.group->isEnabled()) group = parts.group->apply(group);
  if (Selectable* s = parts.selectable; s && s->isActiveAndEnabled()) {
    s->applyTint(group.interactable);
    if (auto* slider = dynamic_cast<Slider*>(s)) slider->updateVisuals();
    if (auto* d = dynamic_cast<Dropdown*>(s); d && d->isShown()) out.openLists.push_back({Ref<Dropdown>(d), canvas});
  }
  if (parts.rect) out.nodes.push_back({Ref<GameObject>(o), Ref<Rect>(parts.rect), canvas, group});
  return group;
}

void walk(GameObject& parent, const UiParts& parentParts, Box frame, CanvasGroup::State group, int canvas,
          UiFrame& out) {
  struct Kid {
    GameObject* object;
    UiParts parts;
    bool driven = false;
    Box box;
  };
  std::vector<Kid> kids;
  for (Transform* t : parent.transform().children()) {
    GameObject& g = t->gameObject();
    if (g.activeInHierarchy() && !g.removing()) kids.push_back({&g, UiParts::of(g)});
  }

  // A layout group drives the boxes of its participating children.
  if (const LayoutGroup* layout = parentParts.layout; layout && layout->isEnabled() && !kids.empty()) {
    std::vector<const Rect*> rects;
    std::vector<Kid*> which;
    for (Kid& k : kids)
      if (k.parts.rect && !k.parts.rect->ignoreLayout) {
        rects.push_back(k.parts.rect);
        which.push_back(&k);
      }
    const std::vector<Box> boxes = layout->arrange(rects, frame);
    for (std::size_t i = 0; i < which.size() && i < boxes.size(); ++i) {
      which[i]->driven = true;
      which[i]->box = boxes[i];
    }
  }

  for (const Kid& k : kids) {
    Box childFrame;
    if (Rect* r = k.parts.rect) {
      Vec2 size, pivotPos;
      if (k.driven) {
        size = k.box.size;
        pivotPos = k.box.min + r->pivot * size;
      } else {
        const Vec2 aMin = frame.min + r->anchorMin * frame.size;
        const Vec2 aMax = frame.min + r->anchorMax * frame.size;
        size = aMax - aMin + r->sizeDelta;
        pivotPos = aMin + (aMax - aMin) * r->pivot + r->anchoredPosition;
      }
      r->setLayout(size, r->pivot);
      place(k.object->transform(), pivotPos);
      childFrame = r->localBox();
    }
    const CanvasGroup::State inner = visit(*k.object, k.parts, group, canvas, out);
    walk(*k.object, k.parts, childFrame, inner, canvas, out);
  }
}

// Position of an object in a depth-first walk of the scene, as child indices from the root.
// `rootIndex` numbers the scene's roots once per pass: looking each canvas's root up in the
// root list would cost a pass over every root per canvas (one canvas per enemy's health bar).
std::vector<std::size_t> sceneOrder(const std::unordered_map<const GameObject*, std::size_t>& rootIndex,
                                    const GameObject& o) {
  std::vector<std::size_t> key;
  const GameObject* g = &o;
  for (; g->parent(); g = g->parent()) key.push_back(g->transform().siblingIndex());
  const auto it = rootIndex.find(g);
  key.push_back(it == rootIndex.end() ? 0 : it->second);
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

void UiLayout::run(Scene& scene, Vec2 screen, UiFrame& out) {
  out.clear();
  struct Root {
    Canvas* canvas;
    std::vector<std::size_t> order;
  };
  std::unordered_map<const GameObject*, std::size_t> rootIndex;
  std::size_t n = 0;
  for (const GameObject* r : scene.roots())
    if (!r->removing()) rootIndex.emplace(r, n++);
  // Outermost canvases: no ancestor holds a running canvas (every ancestor of a running canvas is
  // active, so an enabled canvas there runs too). Looked up in a sorted list of the holders
  // rather than by casting every ancestor's components: one canvas per enemy's health bar.
  std::vector<Canvas*> inScene;
  std::vector<const GameObject*> holders;
  for (Canvas* c : Canvas::running())
    if (&c->scene() == &scene) {
      inScene.push_back(c);
      holders.push_back(&c->gameObject());
    }
  std::sort(holders.begin(), holders.end());
  std::vector<const GameObject*> groupHolders;
  for (const CanvasGroup* g : CanvasGroup::running())
    if (&g->scene() == &scene) groupHolders.push_back(&g->gameObject());
  std::sort(groupHolders.begin(), groupHolders.end());
  const auto holds = [&](const GameObject* o) { return std::binary_search(holders.begin(), holders.end(), o); };
  std::vector<Root> roots;
  for (Canvas* c : inScene) {
    bool outermost = true;
    for (const GameObject* o = c->gameObject().parent(); o && outermost; o = o->parent()) outermost = !holds(o);
    if (!outermost) continue;
    // Of two canvases on one object the last enabled one is the root.
    Canvas* last = nullptr;
    for (Canvas* own : c->gameObject().getComponents<Canvas>())
      if (own->isEnabled()) last = own;
    if (last == c) roots.push_back({c, sceneOrder(rootIndex, c->gameObject())});
  }
  std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
    const bool aw = a.canvas->renderMode == RenderMode::WorldSpace;
    const bool bw = b.canvas->renderMode == RenderMode::WorldSpace;
    if (aw != bw) return aw;
    if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
    return a.order < b.order;
  });

  for (const Root& rc : roots) {
    Canvas* c = rc.canvas;
    const int index = static_cast<int>(out.canvases.size());
    UiCanvasEntry entry{Ref<Canvas>(c), c->renderMode == RenderMode::WorldSpace, c->sortOrder};
    GameObject& root = c->gameObject();
    const UiParts parts = UiParts::of(root);
    Rect* r = parts.rect;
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
    // Groups above the canvas: an enabled group on an active object is running, so without a
    // running one above there is nothing to combine.
    bool grouped = false;
    for (const GameObject* o = above; o && !grouped; o = o->parent())
      grouped = std::binary_search(groupHolders.begin(), groupHolders.end(), o);
    const CanvasGroup::State outside = grouped ? CanvasGroup::stateAt(*above) : CanvasGroup::State{};
    const CanvasGroup::State group = visit(root, parts, outside, index, out);
    walk(root, parts, frame, group, index, out);
    out.canvases[static_cast<std::size_t>(index)].end = out.nodes.size();
  }
}

}  // namespace kl
