#include "engine/ui/UiLayout.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiElement.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kl {
namespace {

using Check = UiLayout::Check;
using CanvasState = UiLayout::CanvasState;

// What was told since a layout last took it: the objects, in the order told (repeats and all).
struct Heard {
  std::vector<Ref<GameObject>> objects;
  std::uint64_t takes = 0;  // moves on whenever a layout takes what was told
  bool overflow = false;    // too much to keep: the next update checks everything
  bool laying = false;      // a pass is writing what it then records: nothing to tell
  bool crossCheck = false;
  std::size_t misses = 0;
  std::string firstMiss;
};
// Far more than a frame tells in a battle or a menu; a scene load tells more and is checked
// whole once instead.
constexpr std::size_t kMaxHeard = 1 << 14;

Heard& toldLog() {
  static Heard h;
  return h;
}

void watched(GameObject& o, Transform::Watch) { UiLayout::heard(o); }

// Takes what was told; returns the take's number.
std::uint64_t take() {
  Heard& h = toldLog();
  h.objects.clear();
  h.overflow = false;
  return ++h.takes;
}

// Marks a pass as laying out while it lives: its own writes are what it records.
struct Laying {
  bool was = toldLog().laying;
  Laying() { toldLog().laying = true; }
  ~Laying() { toldLog().laying = was; }
  Laying(const Laying&) = delete;
  Laying& operator=(const Laying&) = delete;
};

UiLayout::RectInputs inputsOf(const Rect& r) {
  return {r.anchorMin(), r.anchorMax(), r.pivot(), r.anchoredPosition(), r.sizeDelta(), r.ignoreLayout()};
}

void place(Transform& t, Vec2 pivotPosition) {
  const Vec3 p = t.localPosition();
  if (p.x != pivotPosition.x || p.y != pivotPosition.y) t.setLocalPosition(Vec3(pivotPosition, p.z));
}

// Where one canvas's pass writes: its nodes, open lists and checks, and whether it met parts
// whose state lives in plain fields (controls, groups, layout groups).
struct Sink {
  std::vector<UiNode>& nodes;
  std::vector<UiOpenList>& openLists;
  std::vector<Check>& checks;
  bool live = false;
};

// Everything an object contributes apart from its own geometry; returns the group state for
// its children.
CanvasGroup::State visit(GameObject& o, const UiParts& parts, CanvasGroup::State group, int canvas, Sink& out) {
  if (parts.group || parts.selectable || parts.layout) out.live = true;
  if (parts.group && parts.group->isEnabled()) group = parts.group->apply(group);
  if (Selectable* s = parts.selectable; s && s->isActiveAndEnabled()) {
    s->applyTint(group.interactable);
    if (auto* slider = componentCast<Slider>(*s)) slider->updateVisuals();
    if (auto* d = componentCast<Dropdown>(*s); d && d->isShown()) out.openLists.push_back({Ref<Dropdown>(d), canvas});
  }
  if (parts.rect) out.nodes.push_back({Ref<GameObject>(o), Ref<Rect>(parts.rect), canvas, group, parts});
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
void walk(GameObject& parent, const UiParts& parentParts, Box frame, CanvasGroup::State group, int canvas, Sink& out,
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
      if (const Rect* r = kids[i].parts.rect; r && !r->ignoreLayout()) {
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
        pivotPos = k.box.min + r->pivot() * size;
      } else {
        const Vec2 aMin = frame.min + r->anchorMin() * frame.size;
        const Vec2 aMax = frame.min + r->anchorMax() * frame.size;
        size = aMax - aMin + r->sizeDelta();
        pivotPos = aMin + (aMax - aMin) * r->pivot() + r->anchoredPosition();
      }
      r->setLayout(size, r->pivot());
      k.object->transform().watch(Transform::WatchPlace);
      place(k.object->transform(), pivotPos);
      out.checks.push_back({r, &k.object->transform(), inputsOf(*r), pivotPos});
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

// A screen-space canvas covers the screen: centred, scaled from canvas units to pixels. Puts
// its object there and returns the scale.
float fitToScreen(const Canvas& c, Transform& t, Vec2 screen) {
  const float scale = c.scaleFor(screen);
  if (t.position() != Vec3(screen * 0.5f, 0.f)) t.setPosition(Vec3(screen * 0.5f, 0.f));
  if (t.rotation() != Quat(1, 0, 0, 0)) t.setRotation(Quat(1, 0, 0, 0));
  if (t.localScale() != Vec3(scale, scale, 1.f)) t.setLocalScale(Vec3(scale, scale, 1.f));
  return scale;
}

// Lays out one outermost canvas (its entry's index `index`) into `out`, and notes in `state`
// what the result depended on. `state.grouped`: a running group holds an ancestor.
void layCanvas(Canvas& c, int index, Vec2 screen, UiCanvasEntry& entry, CanvasState& state, Sink& out,
               std::vector<Kid>& kids) {
  GameObject& root = c.gameObject();
  root.transform().watch(Transform::WatchShape);
  const UiParts parts = UiParts::of(root);
  Rect* r = parts.rect;
  Box frame;
  if (!entry.worldSpace) {
    entry.scale = fitToScreen(c, root.transform(), screen);
    const Vec2 size = screen / entry.scale;
    if (r) r->setLayout(size, Vec2(0.5f));
    frame = {-size * 0.5f, size};
  } else if (r) {
    r->setLayout(r->sizeDelta(), r->pivot());
    frame = r->localBox();
    out.checks.push_back({r, nullptr, inputsOf(*r), Vec2(0.f)});
  }
  state.canvas = &c;
  state.holder = &root;
  state.stamp = root.hierarchyStamp();
  state.worldSpace = entry.worldSpace;
  state.sortOrder = entry.sortOrder;
  state.scale = entry.scale;
  state.screen = screen;
  // Groups above the canvas: an enabled group on an active object is running, so without a
  // running one above there is nothing to combine.
  state.outside = state.grouped ? CanvasGroup::stateAt(*root.parent()) : CanvasGroup::State{};
  out.live = false;
  const CanvasGroup::State group = visit(root, parts, state.outside, index, out);
  walk(root, parts, frame, group, index, out, kids);
  state.live = out.live;
}

std::vector<Kid>& kidStack() {
  static thread_local std::vector<Kid> kids;
  return kids;
}

}  // namespace

void UiLayout::run(Scene& scene, Vec2 screen, UiFrame& out) {
  UiLayout once;
  once.full(scene, screen, out);
}

void UiLayout::heard(GameObject& object) {
  Heard& h = toldLog();
  if (h.laying || h.overflow) return;
  if (h.objects.size() >= kMaxHeard) {
    h.overflow = true;
    h.objects.clear();
    return;
  }
  h.objects.emplace_back(object);
}

void UiLayout::setCrossCheck(bool on) { toldLog().crossCheck = on; }

std::size_t UiLayout::takeCrossCheckMisses(std::string* first) {
  Heard& h = toldLog();
  if (first) *first = h.firstMiss;
  h.firstMiss.clear();
  return std::exchange(h.misses, 0);
}

void UiLayout::full(Scene& scene, Vec2 screen, UiFrame& out) {
  Transform::setWatcher(&watched);
  const Laying laying;
  out.clear();
  canvases_.clear();
  checks_.clear();
  always_.clear();
  holders_.clear();
  stats_ = {};
  stats_.full = true;
  scene_ = &scene;
  canvasChanges_ = Canvas::runningChanges();
  groupChanges_ = CanvasGroup::runningChanges();
  reparents_ = GameObject::reparentCount();
  valid_ = true;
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
    roots.push_back({c, c->renderMode() == RenderMode::WorldSpace, c->sortOrder(), begin, keys.size()});
  }
  std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
    if (a.worldSpace != b.worldSpace) return a.worldSpace;
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return std::lexicographical_compare(
        keys.begin() + static_cast<std::ptrdiff_t>(a.begin), keys.begin() + static_cast<std::ptrdiff_t>(a.end),
        keys.begin() + static_cast<std::ptrdiff_t>(b.begin), keys.begin() + static_cast<std::ptrdiff_t>(b.end));
  });

  std::vector<Kid>& kids = kidStack();
  kids.clear();
  Sink sink{out.nodes, out.openLists, checks_};
  for (const Root& rc : roots) {
    Canvas* c = rc.canvas;
    const int index = static_cast<int>(out.canvases.size());
    out.canvases.push_back({Ref<Canvas>(c), c->renderMode() == RenderMode::WorldSpace, c->sortOrder()});
    CanvasState state;
    for (const GameObject* o = c->gameObject().parent(); o && !state.grouped; o = o->parent())
      state.grouped = std::binary_search(groupHolders.begin(), groupHolders.end(), o);
    UiCanvasEntry& entry = out.canvases.back();
    entry.begin = out.nodes.size();
    state.checkBegin = checks_.size();
    layCanvas(*c, index, screen, entry, state, sink, kids);
    out.canvases[static_cast<std::size_t>(index)].end = out.nodes.size();
    state.checkEnd = checks_.size();
    if (checkedAlways(state)) always_.push_back(canvases_.size());
    holders_.push_back({&c->gameObject(), canvases_.size()});
    canvases_.push_back(state);
  }
  std::sort(holders_.begin(), holders_.end());
  stats_.canvasesLaidOut = roots.size();
  // Everything told so far is in this layout.
  heardTaken_ = take();
}

// Asks for the memory stale() reads of a canvas a few places ahead: a battle's thousands of
// health bars are each a few objects spread over the heap, and the check costs their cache
// misses far more than the comparisons. Only a hint: what is read does not change.
void UiLayout::prefetch(const CanvasState& s) const {
  const auto ahead = [](const void* p) { __builtin_prefetch(p); };
  // The stamp sits just before the object's transform, its local position near the start.
  ahead(reinterpret_cast<const char*>(&s.holder->transform()) - sizeof(std::uint64_t));
  for (std::size_t i = s.checkBegin; i < s.checkEnd; ++i) {
    const Check& k = checks_[i];
    ahead(&k.rect->anchorMin_);
    ahead(&k.rect->ignoreLayout_);
    if (k.placed) ahead(k.placed);
  }
}

bool UiLayout::stale(const CanvasState& s, Vec2 screen) const {
  if (s.live || s.holder->hierarchyStamp() != s.stamp) return true;
  if (!s.worldSpace && (screen != s.screen || s.canvas->scaleFor(screen) != s.scale)) return true;
  if (s.grouped && CanvasGroup::stateAt(*s.holder->parent()) != s.outside) return true;
  for (std::size_t i = s.checkBegin; i < s.checkEnd; ++i) {
    const Check& k = checks_[i];
    if (!(inputsOf(*k.rect) == k.inputs)) return true;
    if (k.placed) {
      const Vec3 p = k.placed->localPosition();
      if (p.x != k.at.x || p.y != k.at.y) return true;
    }
  }
  return false;
}

bool UiLayout::toldCanvases(std::vector<std::size_t>& out) const {
  const Heard& h = toldLog();
  if (h.overflow || h.takes != heardTaken_) return false;
  out.assign(always_.begin(), always_.end());
  for (const Ref<GameObject>& told : h.objects) {
    // The canvas an object belongs to is the first holder above it (only outermost canvases
    // are held here); objects outside every canvas of this layout are none of its business.
    for (const GameObject* o = told.get(); o; o = o->parent()) {
      const auto it = std::lower_bound(holders_.begin(), holders_.end(), Holder{o, 0});
      if (it != holders_.end() && it->object == o) {
        out.push_back(it->canvas);
        break;
      }
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

void UiLayout::crossCheck(const std::vector<std::size_t>& told, Vec2 screen) const {
  Heard& h = toldLog();
  std::size_t next = 0;
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    if (next < told.size() && told[next] == i) {
      ++next;
      continue;
    }
    const CanvasState& s = canvases_[i];
    const bool modeMoved =
        (s.canvas->renderMode() == RenderMode::WorldSpace) != s.worldSpace || s.canvas->sortOrder() != s.sortOrder;
    if (!modeMoved && !stale(s, screen)) continue;
    if (h.misses++ == 0) h.firstMiss = s.holder->path();
  }
}

void UiLayout::update(Scene& scene, Vec2 screen, UiFrame& out) {
  if (!valid_ || scene_ != &scene || Canvas::runningChanges() != canvasChanges_ ||
      CanvasGroup::runningChanges() != groupChanges_ || GameObject::reparentCount() != reparents_ ||
      out.canvases.size() != canvases_.size())
    return full(scene, screen, out);
  // Which canvases to check: the ones told of and the ones checked always, or all of them.
  std::vector<std::size_t>& list = told_;
  const bool told = toldCanvases(list);
  if (!told) {
    list.resize(canvases_.size());
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = i;
  } else if (toldLog().crossCheck) {
    crossCheck(list, screen);
  }
  for (const std::size_t i : list) {
    const CanvasState& s = canvases_[i];
    if ((s.canvas->renderMode() == RenderMode::WorldSpace) != s.worldSpace || s.canvas->sortOrder() != s.sortOrder)
      return full(scene, screen, out);
  }
  stats_ = {};
  stats_.canvasesChecked = list.size();
  stats_.checkedEvery = !told;
  out.openLists.clear();
  std::vector<Kid>& kids = kidStack();
  kids.clear();
  const Laying laying;
  constexpr std::size_t kAhead = 4;
  for (std::size_t n = 0; n < list.size(); ++n) {
    if (n + kAhead < list.size()) prefetch(canvases_[list[n + kAhead]]);
    const std::size_t i = list[n];
    CanvasState& s = canvases_[i];
    UiCanvasEntry& entry = out.canvases[i];
    // The screen-space canvas's place is its transform's, which game code may have moved.
    if (!s.worldSpace) fitToScreen(*s.canvas, s.holder->transform(), screen);
    if (!stale(s, screen)) continue;
    nodes_.clear();
    newChecks_.clear();
    Sink sink{nodes_, out.openLists, newChecks_};
    CanvasState fresh = s;
    UiCanvasEntry laid = entry;
    layCanvas(*s.canvas, static_cast<int>(i), screen, laid, fresh, sink, kids);
    // A different number of elements shifts every later canvas's run: lay everything out.
    if (nodes_.size() != entry.end - entry.begin || newChecks_.size() != s.checkEnd - s.checkBegin)
      return full(scene, screen, out);
    std::copy(nodes_.begin(), nodes_.end(), out.nodes.begin() + static_cast<std::ptrdiff_t>(entry.begin));
    std::copy(newChecks_.begin(), newChecks_.end(), checks_.begin() + static_cast<std::ptrdiff_t>(s.checkBegin));
    const bool wasAlways = checkedAlways(s);
    entry = laid;
    s = fresh;
    if (checkedAlways(s) != wasAlways) {
      const auto at = std::lower_bound(always_.begin(), always_.end(), i);
      if (wasAlways)
        always_.erase(at);
      else
        always_.insert(at, i);
    }
    ++stats_.canvasesLaidOut;
  }
  heardTaken_ = take();
}

}  // namespace kl
