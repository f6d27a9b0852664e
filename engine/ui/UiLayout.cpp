#include "engine/ui/UiLayout.h"

#include "engine/core/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiElement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

struct Kid {
  GameObject* object;
  UiParts parts;
  bool driven = false;
  Box box;
};

// `kids` is one stack for the whole pass: each level appends its children past its caller's and
// drops them on return, so a frame allocates nothing per object (a vector per object was a
// large share of the pass with one canvas per enemy's health bar).
void walk(GameObject& parent, const UiParts& parentParts, Box frame, CanvasGroup::State group, int canvas, UiFrame& out,
          std::vector<Kid>& kids) {
  const std::size_t begin = kids.size();
  for (Transform* t : parent.transform().children()) {
    GameObject& g = t->gameObject();
    if (g.activeInHierarchy() && !g.removing()) kids.push_back({&g, UiParts::of(g)});
  }
  const std::size_t end = kids.size();

  // A layout group drives the boxes of its participating children.
  if (const LayoutGroup* layout = parentParts.layout; layout && layout->isEnabled() && end > begin) {
    std::vector<const Rect*> rects;
    std::vector<std::size_t> which;
    for (std::size_t i = begin; i < end; ++i)
      if (const Rect* r = kids[i].parts.rect; r && !r->ignoreLayout) {
        rects.push_back(r);
        which.push_back(i);
      }
    const std::vector<Box> boxes = layout->arrange(rects, frame);
    for (std::size_t i = 0; i < which.size() && i < boxes.size(); ++i) {
      kids[which[i]].driven = true;
      kids[which[i]].box = boxes[i];
    }
  }

  for (std::size_t i = begin; i < end; ++i) {
    const Kid k = kids[i];  // a copy: the walk below grows the stack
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
    walk(*k.object, k.parts, childFrame, inner, canvas, out, kids);
  }
  kids.resize(begin);
}

// Number of each scene root among the roots not being removed, by handle slot. `pass` tells this
// pass's entries from earlier ones, so the table is kept between passes and never cleared.
struct RootNumbers {
  struct Entry {
    std::uint64_t pass = 0;
    std::size_t number = 0;
  };
  std::vector<Entry> bySlot;
  std::uint64_t pass = 0;

  void number(const Scene& scene) {
    ++pass;
    std::size_t n = 0;
    for (const GameObject* r : scene.roots())
      if (!r->removing()) {
        const std::uint32_t slot = r->handle().index;
        if (slot >= bySlot.size()) bySlot.resize(slot + 1 + slot / 2);
        bySlot[slot] = {pass, n++};
      }
  }
  // 0 for an object that is not a numbered root.
  std::size_t of(const GameObject& root) const {
    const std::uint32_t slot = root.handle().index;
    return slot < bySlot.size() && bySlot[slot].pass == pass ? bySlot[slot].number : 0;
  }
};

// Position of an object in a depth-first walk of the scene, as child indices from the root,
// appended to `keys`. Roots are numbered once per pass: looking each canvas's root up in the
// root list would cost a pass over every root per canvas (one canvas per enemy's health bar).
void sceneOrder(const RootNumbers& roots, const GameObject& o, std::vector<std::size_t>& keys) {
  const std::size_t begin = keys.size();
  const GameObject* g = &o;
  for (; g->parent(); g = g->parent()) keys.push_back(g->transform().siblingIndex());
  keys.push_back(roots.of(*g));
  std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.end());
}

}  // namespace

void UiLayout::run(Scene& scene, Vec2 screen, UiFrame& out) {
  out.clear();
  // Everything the order of canvases needs, read once: the sort compares often.
  struct Root {
    Canvas* canvas;
    bool worldSpace;
    int sortOrder;
    std::size_t begin, end;  // its scene order in `keys`
  };
  static thread_local RootNumbers rootNumbers;
  static thread_local std::vector<std::size_t> keys;
  keys.clear();
  rootNumbers.number(scene);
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
    const GameObject& holder = c->gameObject();
    bool outermost = true;
    for (const GameObject* o = holder.parent(); o && outermost; o = o->parent()) outermost = !holds(o);
    if (!outermost) continue;
    // Of two canvases on one object the last enabled one is the root.
    Canvas* lastEnabled = nullptr;
    for (Canvas* own : holder.getComponents<Canvas>())
      if (own->isEnabled()) lastEnabled = own;
    if (lastEnabled != c) continue;
    const std::size_t begin = keys.size();
    sceneOrder(rootNumbers, holder, keys);
    roots.push_back({c, c->renderMode == RenderMode::WorldSpace, c->sortOrder, begin, keys.size()});
  }
  std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
    if (a.worldSpace != b.worldSpace) return a.worldSpace;
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return std::lexicographical_compare(
        keys.begin() + static_cast<std::ptrdiff_t>(a.begin), keys.begin() + static_cast<std::ptrdiff_t>(a.end),
        keys.begin() + static_cast<std::ptrdiff_t>(b.begin), keys.begin() + static_cast<std::ptrdiff_t>(b.end));
  });

  static thread_local std::vector<Kid> kids;
  kids.clear();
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
    walk(root, parts, frame, group, index, out, kids);
    out.canvases[static_cast<std::size_t>(index)].end = out.nodes.size();
  }
}

}  // namespace kl
