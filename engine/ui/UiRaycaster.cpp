/*
 * Answers which element a screen point hits by testing rays against the nodes of a laid-out frame.
 * raycast() tries the screen-space canvases first and returns at the first catch, so the
 * world-space ones are reached only when none of those caught the point. Both loops stop at the
 * first canvas of the other kind, so the frame has to list its world-space canvases ahead of the
 * screen-space ones.
 */
#include "engine/ui/UiRaycaster.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiElement.h"

namespace kl {

std::optional<Ray> UiRaycaster::rayFor(const UiCanvasEntry& c, Vec2 screen, const ScreenRayFn& worldRay) {
  if (!c.worldSpace) return screenSpaceRay(screen);
  if (!worldRay) return std::nullopt;
  return worldRay(screen);
}

bool UiRaycaster::catches(const UiNode& node, const Ray& ray, float* distance) {
  if (!node.group.blocksRaycasts || node.group.alpha <= 0.f) return false;
  const GameObject* o = node.object.get();
  const Rect* r = node.rect.get();
  if (!o || !r || !o->activeInHierarchy()) return false;
  const UiParts& parts = node.parts;
  auto catching = [](const Graphic* g) { return g && g->raycastTarget && g->isActiveAndEnabled(); };
  if (!catching(parts.image) && !catching(parts.label)) return false;
  const Box box = r->localBox();
  if (box.size.x <= 0.f || box.size.y <= 0.f) return false;
  const auto local = r->rayToLocal(ray, distance);
  return local && box.contains(*local);
}

UiHit UiRaycaster::raycast(const UiFrame& frame, Vec2 screen, const ScreenRayFn& worldRay) {
  // Screen-space canvases come last in draw order: walk them from the top down.
  for (std::size_t ci = frame.canvases.size(); ci-- > 0;) {
    const UiCanvasEntry& c = frame.canvases[ci];
    if (c.worldSpace) break;
    const Ray ray = screenSpaceRay(screen);
    // Counting down from end tests the top-most nodes first: begin 4 and end 7 give 6, 5, 4, and
    // an empty range gives nothing.
    for (std::size_t n = c.end; n-- > c.begin;)
      if (catches(frame.nodes[n], ray, nullptr)) return {frame.nodes[n].object.get(), static_cast<int>(ci)};
  }

  UiHit best;
  int bestOrder = 0;
  float bestDistance = 0.f;
  for (std::size_t ci = 0; ci < frame.canvases.size(); ++ci) {
    const UiCanvasEntry& c = frame.canvases[ci];
    if (!c.worldSpace) break;
    const auto ray = rayFor(c, screen, worldRay);
    // Without a ray here the other world-space canvases have none either, as rayFor() treats them
    // alike.
    if (!ray) break;
    // The canvas's distance is that of its own plane, so that its elements keep their
    // hierarchy order among themselves.
    float planeDistance = 0.f;
    const Rect* rootRect = c.canvas ? c.canvas->gameObject().getComponent<Rect>() : nullptr;
    if (!rootRect || !rootRect->rayToLocal(*ray, &planeDistance)) planeDistance = 0.f;
    for (std::size_t n = c.end; n-- > c.begin;) {
      float d = 0.f;
      if (!catches(frame.nodes[n], *ray, &d)) continue;
      if (rootRect) d = planeDistance;
      // Sort order decides before distance: order 1 at 9 units beats order 0 at 3. With both
      // equal, <= lets the later canvas win.
      const bool better = !best || c.sortOrder > bestOrder || (c.sortOrder == bestOrder && d <= bestDistance);
      if (better) {
        best = {frame.nodes[n].object.get(), static_cast<int>(ci)};
        bestOrder = c.sortOrder;
        bestDistance = d;
      }
      break;  // the top-most element of this canvas
    }
  }
  return best;
}

}  // namespace kl
