#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace kl {

class GlyphAtlas;
class ParticleSystem;
struct UiDrawItem;

/// A corner of an unlit triangle: position (screen pixels or world), texture coordinate,
/// colour.
struct FlatVertex {
  Vec3 position{0.f};
  Vec2 uv{0.f};
  Vec4 color{1.f};
};

/// How unlit triangles are coloured: a plain colour, a texture times the colour, glyph
/// coverage times the colour, or a soft round dot (particles).
enum class FlatMode { Color = 0, Texture = 1, Glyphs = 2, Dot = 3 };

/// Where painters put their triangles. Triangles arrive in draw order; a new state (texture,
/// mode) is announced before the triangles that use it, so a sink can batch every run of
/// equal states into one draw.
class TriangleSink {
 public:
  virtual ~TriangleSink() = default;
  /// `texture` names the picture (a Sprite or the GlyphAtlas; nullptr for none).
  virtual void state(const void* texture, FlatMode mode) = 0;
  virtual void triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) = 0;
};

/// An image of the interface: its rectangle (or the filled share of it), through the item's
/// matrix, with the sprite or plain colour.
void paintImage(const UiDrawItem& item, TriangleSink& sink);
/// A set text: one quad per glyph from the atlas. `pixelsPerUnit` is how many screen pixels
/// one unit of the item's box covers; glyphs are rasterised at that size (rounded to steps, so
/// a moving camera does not fill the atlas), and drawn at the exact size.
void paintText(const UiDrawItem& item, GlyphAtlas& atlas, float pixelsPerUnit, TriangleSink& sink);
/// The size glyphs of `size` pixels are rasterised at.
int rasterSize(float pixels);
/// A polyline as a flat ribbon `width` wide, turned toward the camera at `eye`.
void paintLine(const std::vector<Vec3>& points, float width, const Color& color, Vec3 eye, TriangleSink& sink);
/// Particles as camera-facing round dots (`right`, `up`: the camera's world axes); only the
/// share `density` (0..1) of them, spread evenly over the list.
void paintParticles(const ParticleSystem& system, float density, Vec3 right, Vec3 up, TriangleSink& sink);

}  // namespace kl
