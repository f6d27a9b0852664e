#include "engine/render/Painter.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace kl {

namespace {

Vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A point of the item's box (units) through its matrix, with the texture coordinate of that
// place of the sprite (sprite rows run top to bottom, so v grows downward).
FlatVertex boxVertex(const UiDrawItem& item, const Box& picture, Vec2 p, Vec4 color) {
  FlatVertex v;
  v.position = Vec3(item.toSpace * Vec4(p, 0.f, 1.f));
  const Vec2 rel = (p - picture.min) / glm::max(picture.size, Vec2(1e-6f));
  v.uv = Vec2(rel.x, 1.f - rel.y);
  v.color = color;
  return v;
}

void quad(const UiDrawItem& item, const Box& picture, Vec2 lo, Vec2 hi, Vec4 color, TriangleSink& sink) {
  const FlatVertex a = boxVertex(item, picture, lo, color), b = boxVertex(item, picture, {lo.x, hi.y}, color);
  const FlatVertex c = boxVertex(item, picture, hi, color), d = boxVertex(item, picture, {hi.x, lo.y}, color);
  sink.triangle(a, b, c);
  sink.triangle(a, c, d);
}

// The point where a ray from the centre of the square [-1, 1]² at `degrees` (0 = up,
// growing clockwise) leaves it.
Vec2 squareEdge(float degrees) {
  const float r = glm::radians(degrees);
  const Vec2 d(std::sin(r), std::cos(r));
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

void radialFill(const UiDrawItem& item, const Box& picture, Vec4 color, TriangleSink& sink) {
  // Origins 0..3: bottom, right, top, left; measured clockwise from up, these start at 180,
  // 90, 0 and 270 degrees. Counter-clockwise fills run the other way from the same start.
  static constexpr float kStart[4] = {180.f, 90.f, 0.f, 270.f};
  const float start = kStart[std::clamp(item.fillOrigin, 0, 3)];
  const float sweep = std::clamp(item.fillAmount, 0.f, 1.f) * 360.f * (item.fillClockwise ? 1.f : -1.f);
  if (sweep == 0.f) return;
  const Vec2 centre = picture.center(), half = picture.size * 0.5f;
  auto at = [&](float degrees) { return centre + squareEdge(degrees) * half; };
  // Corners and edge middles lie at multiples of 45 degrees in the square: stepping through
  // them makes every fan triangle end on one straight piece of the border.
  std::vector<float> angles{start};
  const float dir = sweep > 0 ? 1.f : -1.f;
  float next = dir > 0 ? std::floor(start / 45.f + 1.f) * 45.f : std::ceil(start / 45.f - 1.f) * 45.f;
  while ((next - start) * dir < std::abs(sweep) - 1e-4f) {
    angles.push_back(next);
    next += 45.f * dir;
  }
  angles.push_back(start + sweep);
  const FlatVertex c = boxVertex(item, picture, centre, color);
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    const FlatVertex a = boxVertex(item, picture, at(angles[i]), color);
    const FlatVertex b = boxVertex(item, picture, at(angles[i + 1]), color);
    // Keep one winding whatever the direction (the interface draws without culling anyway).
    if (dir > 0)
      sink.triangle(c, a, b);
    else
      sink.triangle(c, b, a);
  }
}

}  // namespace

void paintImage(const UiDrawItem& item, TriangleSink& sink) {
  sink.state(item.sprite, item.sprite ? FlatMode::Texture : FlatMode::Color);
  const Vec4 color = rgba(item.color);
  Box picture = item.box;
  if (item.preserveAspect && item.sprite && item.sprite->width() > 0 && item.sprite->height() > 0) {
    const float aspect = float(item.sprite->width()) / float(item.sprite->height());
    Vec2 size = picture.size;
    if (size.x / std::max(size.y, 1e-6f) > aspect)
      size.x = size.y * aspect;
    else
      size.y = size.x / aspect;
    picture = {picture.center() - size * 0.5f, size};
  }
  if (item.imageType != ImageType::Filled) {
    quad(item, picture, picture.min, picture.max(), color, sink);
    return;
  }
  const float f = std::clamp(item.fillAmount, 0.f, 1.f);
  if (f <= 0.f) return;
  Vec2 lo = picture.min, hi = picture.max();
  switch (item.fillMethod) {
    case FillMethod::Horizontal:
      if (item.fillOrigin == 1)
        lo.x = hi.x - picture.size.x * f;
      else
        hi.x = lo.x + picture.size.x * f;
      quad(item, picture, lo, hi, color, sink);
      break;
    case FillMethod::Vertical:
      if (item.fillOrigin == 1)
        lo.y = hi.y - picture.size.y * f;
      else
        hi.y = lo.y + picture.size.y * f;
      quad(item, picture, lo, hi, color, sink);
      break;
    case FillMethod::Radial360:
      radialFill(item, picture, color, sink);
      break;
  }
}

int rasterSize(float pixels) {
  // Whole pixels up to 24, then steps of 4 (a zooming camera changes sizes every frame),
  // within what stays legible and what the atlas can hold.
  const float p = std::clamp(pixels, 6.f, 160.f);
  return p <= 24.f ? int(std::lround(p)) : int(std::lround(p / 4.f)) * 4;
}

void paintText(const UiDrawItem& item, GlyphAtlas& atlas, float pixelsPerUnit, TriangleSink& sink) {
  const Font* font = item.font ? item.font : Font::fallback();
  const float size = item.text.fontSize;
  if (!font || size <= 0.f || pixelsPerUnit <= 0.f) return;
  sink.state(&atlas, FlatMode::Glyphs);
  const int raster = rasterSize(size * pixelsPerUnit);
  const float unitsPerPixel = size / float(raster);  // box units per raster pixel
  const float scale = font->scaleForSize(size);
  const Vec4 color = rgba(item.color);
  const Box whole{Vec2(0.f), Vec2(1.f)};
  for (const TextLine& line : item.text.lines) {
    Vec2 pen = item.box.min + line.baseline;
    std::vector<char32_t> cps;
    for (std::size_t i = 0; i < line.text.size();) cps.push_back(nextCodepoint(line.text, i));
    for (std::size_t k = 0; k < cps.size(); ++k) {
      const char32_t next = k + 1 < cps.size() ? cps[k + 1] : 0;
      if (const GlyphAtlas::Glyph* g = atlas.glyph(*font, cps[k], raster); g && g->size.x > 0) {
        const Vec2 lo = pen + g->offset * unitsPerPixel, hi = lo + g->size * unitsPerPixel;
        auto v = [&](Vec2 p, Vec2 uv) {
          FlatVertex out = boxVertex(item, whole, p, color);
          out.uv = uv;
          return out;
        };
        const FlatVertex a = v(lo, {g->uvMin.x, g->uvMax.y}), b = v({lo.x, hi.y}, g->uvMin);
        const FlatVertex c = v(hi, {g->uvMax.x, g->uvMin.y}), d = v({hi.x, lo.y}, g->uvMax);
        sink.triangle(a, b, c);
        sink.triangle(a, c, d);
      }
      pen.x += font->advance(cps[k], next) * scale;
    }
  }
}

void paintLine(const std::vector<Vec3>& points, float width, const Color& color, Vec3 eye, TriangleSink& sink) {
  if (points.size() < 2 || width <= 0.f) return;
  sink.state(nullptr, FlatMode::Color);
  const Vec4 c = rgba(color);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i], b = points[i + 1];
    const Vec3 along = b - a;
    // Across the segment and across the view, so the ribbon shows its full width.
    Vec3 side = glm::cross(along, (a + b) * 0.5f - eye);
    const float len = glm::length(side);
    if (glm::length(along) < 1e-6f || len < 1e-9f) continue;
    side *= width * 0.5f / len;
    const FlatVertex p0{a - side, {0, 0}, c}, p1{a + side, {0, 1}, c}, p2{b + side, {1, 1}, c}, p3{b - side, {1, 0}, c};
    sink.triangle(p0, p1, p2);
    sink.triangle(p0, p2, p3);
  }
}

void paintParticles(const ParticleSystem& system, float density, Vec3 right, Vec3 up, TriangleSink& sink) {
  const auto motions = system.motions();
  const auto looks = system.looks();
  if (motions.empty() || density <= 0.f) return;
  sink.state(nullptr, FlatMode::Dot);
  const Mat4& local = system.transform().localToWorld();
  float carried = 0.f;
  for (std::size_t i = 0; i < motions.size(); ++i) {
    // Every particle adds `density`; one is drawn each time the sum passes a whole number.
    carried += std::min(density, 1.f);
    if (carried < 1.f) continue;
    carried -= 1.f;
    const ParticleSystem::Motion& m = motions[i];
    const ParticleSystem::Look& l = looks[i];
    const Vec3 centre = system.worldSpace ? m.position : Vec3(local * Vec4(m.position, 1.f));
    const Vec3 r = right * (l.size * 0.5f), u = up * (l.size * 0.5f);
    const Vec4 c = rgba(l.color);
    const FlatVertex a{centre - r - u, {0, 0}, c}, b{centre - r + u, {0, 1}, c}, d{centre + r + u, {1, 1}, c},
        e{centre + r - u, {1, 0}, c};
    sink.triangle(a, b, d);
    sink.triangle(a, d, e);
  }
}

}  // namespace kl
