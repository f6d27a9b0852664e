// Draws the game's interface sprites (icons, stars, panels, buttons) as anti-aliased PNGs from
// simple shapes, into content/sprites/. Run by hand: build/tools/sprites/make_sprites content/sprites
// The shapes are signed-distance functions, so every icon stays crisp at any size it is drawn.

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Shapes are closures that return the signed distance from a point to an edge, and Canvas turns
// that distance into pixel coverage and blends the colour in. Each sprite starts on its own
// transparent Canvas, is painted back to front by a series of fill calls, and is then saved, so
// the order of the fills decides what covers what. Coordinates are pixels with y pointing down.
// main runs through all the sprites even when a file cannot be written, and reports failure at the
// end.
struct Rgba {
  float r, g, b, a;
};
// Unpacks 0xRRGGBB into fractions of 1, with alpha passed separately: 0xff3b30 becomes 1, 59/255
// and 48/255.
Rgba hex(unsigned v, float a = 1.f) {
  return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, a};
}

// Distance functions: negative inside.
using Sdf = std::function<float(float x, float y)>;

// The distance to the centre less the radius, so it is zero on the edge and -r at the centre.
Sdf circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
Sdf roundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half the size of the rectangle left after taking the corner radius off each side; the radius
    // is then added back as distance. The radius should be at most half the shorter side, so that
    // neither value goes negative.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    // The first term measures points beyond the inner rectangle, the second those within it. For
    // roundRect(4, 4, 124, 124, 22) the half sizes are 38: at (64, 4) qy is 60 - 38 = 22, giving
    // 22 - 22 = 0, on the edge. At the corner (4, 4) the result is about 31.1 - 22 = 9.1, outside,
    // which is what rounds the corner.
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
  };
}
// Convex or concave polygon (even-odd), points in order.
Sdf polygon(std::vector<std::pair<float, float>> p) {
  return [=](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is included without repeating
    // the first point.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      const float ex = p[j].first - p[i].first, ey = p[j].second - p[i].second;
      const float wx = x - p[i].first, wy = y - p[i].second;
      // Projects the point onto the edge and clamps to its ends, so that d is the distance to the
      // segment and not to the endless line. Neighbouring points must differ, or the divisor is
      // zero.
      const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
      d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
      // Counts the edges crossed to the right of the point; an odd number means inside. An edge
      // counts only when its ends lie on different sides of y, which skips horizontal edges and so
      // keeps the division below from dividing by zero. The direction in which the points run does
      // not matter.
      if (((p[i].second > y) != (p[j].second > y)) &&
          x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
        inside = !inside;
    }
    return inside ? -d : d;
  };
}
// r is the middle of the band, with half the width on either side: ring(32, 32, 18, 10) covers
// radii 13 to 23.
Sdf ring(float cx, float cy, float r, float width) {
  return [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}
// Ten points, 36 degrees apart, alternate between the outer and inner radius. The first angle is
// -90 degrees, which points up because y grows downwards: star(48, 50, 44, 19) begins at (48, 6).
Sdf star(float cx, float cy, float outer, float inner) {
  std::vector<std::pair<float, float>> p;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707963f + i * 3.14159265f / 5;
    const float r = i % 2 ? inner : outer;
    p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return polygon(p);
}

// Pixels are stored row by row from the top as floats, with colour not multiplied by alpha, which
// is also how PNG stores it. Rounding to bytes happens only in save, so repeated fills do not add
// up rounding errors.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), Rgba{0, 0, 0, 0}) {}
  // Paints a shape, optionally with an outline of `outline` pixels.
  void fill(const Sdf& shape, Rgba c, float outline = 0, Rgba line = {0, 0, 0, 1}) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Samples at the pixel's centre. Coverage then falls from 1 to 0 as d goes from -0.5 to
        // 0.5, a soft edge one pixel wide.
        const float d = shape(x + 0.5f, y + 0.5f);
        // The line colour goes over the whole shape first, then the fill over the shape shrunk by
        // `outline`. The outline thus lies inside the edge and never makes a shape larger. With an
        // outline of 3, a pixel at d = -1 stays line colour and one at d = -3 is half fill.
        if (outline > 0) blend(x, y, line, std::clamp(0.5f - d, 0.f, 1.f));
        blend(x, y, c, std::clamp(0.5f - (d + outline), 0.f, 1.f));
      }
  }
  bool save(const std::string& file) const {
    std::vector<std::uint8_t> bytes;
    for (const Rgba& p : px_)
      for (float v : {p.r, p.g, p.b, p.a})
        bytes.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)));
    // The last argument is the row length in bytes. stb returns 0 on failure.
    return stbi_write_png(file.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
  }

 private:
  void blend(int x, int y, Rgba c, float coverage) {
    const float a = c.a * coverage;
    // Leaves untouched pixels as they are and keeps outA above zero for the division in mix.
    if (a <= 0) return;
    Rgba& d = px_[static_cast<std::size_t>(y * w_ + x)];
    const float outA = a + d.a * (1 - a);
    // Weights both colours by their alpha and divides by the total. Half coverage on an empty
    // pixel gives the pure source colour at alpha 0.5, so edges do not darken towards the canvas's
    // transparent black.
    auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA};
  }
  int w_, h_;
  std::vector<Rgba> px_;
};

const Rgba kInk = hex(0x1b2430);

// Painted from the base upwards, so barrels overlap the body. A mortar returns early and ignores
// `barrels` and `laser`.
void turretIcon(Canvas& c, Rgba body, Rgba barrel, int barrels, bool laser, bool mortar) {
  c.fill(roundRect(18, 78, 110, 114, 10), hex(0x7d858c), 3, kInk);  // base
  if (mortar) {
    c.fill(roundRect(30, 46, 98, 84, 14), body, 3, kInk);
    c.fill(polygon({{52, 50}, {76, 50}, {84, 18}, {44, 18}}), barrel, 3, kInk);
    return;
  }
  c.fill(circle(64, 64, 26), body, 3, kInk);
  for (int i = 0; i < barrels; ++i) {
    // One barrel sits on the centre line; two sit at 52 and 76, evenly about 64. The spacing is
    // made for no more than two.
    const float x = barrels == 1 ? 64 : 52 + i * 24;
    c.fill(roundRect(x - 6, 10, x + 6, 52, 4), barrel, 3, kInk);
  }
  if (laser) c.fill(circle(64, 12, 9), hex(0xff3b30), 2, kInk);
}

// Body, head and shield scale about (64, 64), while the mount keeps its height and the outlines
// their width. At scale 0.7 the body ends at y = 76.6, below the mount's top at 70, and being
// painted later the rider covers the mount there.
void enemyIcon(Canvas& c, Rgba body, bool shield, bool mount, float scale) {
  const float s = scale;
  if (mount) c.fill(roundRect(64 - 40 * s, 70, 64 + 40 * s, 100, 14), hex(0x8a5a2b), 3, kInk);
  c.fill(roundRect(64 - 20 * s, 64 - 30 * s, 64 + 20 * s, 64 + 18 * s, 10 * s), body, 3, kInk);
  c.fill(circle(64, 64 - 42 * s, 14 * s), hex(0xf1c27d), 3, kInk);
  if (shield) c.fill(roundRect(64 + 8 * s, 64 - 24 * s, 64 + 30 * s, 64 + 14 * s, 5), hex(0x9aa5b1), 3, kInk);
}

// The web app's icon (full bleed, so a round or squircle mask keeps it whole): a gun turret
// on a stone build spot beside the sandy path, drawn in 128 units and scaled to `size` pixels.
void appIcon(Canvas& c, int size) {
  const float k = float(size) / 128.f;
  // Maps a pixel back into the 128-unit drawing, then multiplies the distance by k to return it in
  // pixels. Without that factor the soft edge would be k pixels wide instead of one. At size 512,
  // k is 4 and pixel position (256, 256) reads the drawing at (64, 64).
  auto at = [k](Sdf f) -> Sdf { return [f, k](float x, float y) { return f(x / k, y / k) * k; }; };
  c.fill(at(roundRect(0, 0, 128, 128, 0)), hex(0x4f8a3c));
  c.fill(at(polygon({{0, 92}, {128, 70}, {128, 96}, {0, 118}})), hex(0xe3cf9a));
  // Outline widths are pixels and do not pass through `at`, so they are scaled here: 3 units
  // become 4.5 pixels at 192 and 12 at 512.
  c.fill(at(roundRect(30, 60, 98, 100, 12)), hex(0x8c949b), 3 * k, hex(0x1b2430));
  c.fill(at(circle(64, 62, 22)), hex(0x5b7fa6), 3 * k, hex(0x1b2430));
  c.fill(at(roundRect(58, 18, 70, 56, 4)), hex(0x3f4f63), 3 * k, hex(0x1b2430));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "content/sprites";
  const std::string iconDir = argc > 2 ? argv[2] : "app/web";
  int failed = 0;
  // Counts a failure and carries on, so one run reports every file it could not write.
  auto save = [&](const Canvas& c, const std::string& name) {
    if (!c.save(dir + "/" + name + ".png")) {
      std::fprintf(stderr, "cannot write %s/%s.png\n", dir.c_str(), name.c_str());
      ++failed;
    }
  };

  // Turrets (base look and two skins each): gun, twin gun, laser, mortar.
  struct Look {
    // Also the file name, without its extension.
    const char* name;
    unsigned body, barrel;
    int barrels;
    bool laser, mortar;
  } turrets[] = {
      {"turret_gun", 0x5b7fa6, 0x3f4f63, 1, false, false},
      {"turret_gun_skin0", 0xc9a227, 0x6b5312, 1, false, false},
      {"turret_gun_skin1", 0x8e3b46, 0x45161d, 1, false, false},
      {"turret_twin", 0x3d4f66, 0x232c38, 2, false, false},
      {"turret_twin_skin0", 0x2f7d5b, 0x174030, 2, false, false},
      {"turret_twin_skin1", 0x6c4ea0, 0x35235a, 2, false, false},
      {"turret_laser", 0xeef2f5, 0x9aa7b4, 1, true, false},
      {"turret_laser_skin0", 0x88d4f2, 0x2d7896, 1, true, false},
      {"turret_laser_skin1", 0xf2b8d4, 0x96306a, 1, true, false},
      {"turret_mortar", 0x6b7a3a, 0x3f4a1e, 1, false, true},
      {"turret_mortar_skin0", 0xa0703c, 0x5a3a17, 1, false, true},
      {"turret_mortar_skin1", 0x4a5560, 0x22282e, 1, false, true},
  };
  for (const Look& t : turrets) {
    Canvas c(128, 128);
    turretIcon(c, hex(t.body), hex(t.barrel), t.barrels, t.laser, t.mortar);
    save(c, t.name);
  }

  // Enemy kinds, indexed like EnemyType.
  struct Kind {
    const char* name;
    unsigned body;
    bool shield, mount;
    float scale;
  } kinds[] = {{"enemy_walking", 0xc0392b, false, false, 0.8f},
               {"enemy_shieldedWalking", 0x2471a3, true, false, 0.8f},
               {"enemy_riding", 0xd35400, false, true, 0.7f},
               {"enemy_shieldedRiding", 0x7d3c98, true, true, 0.7f},
               {"enemy_monster", 0x1e8449, false, false, 1.15f}};
  for (const Kind& k : kinds) {
    Canvas c(128, 128);
    enemyIcon(c, hex(k.body), k.shield, k.mount, k.scale);
    save(c, k.name);
  }

  // Stars, currency, health.
  {
    Canvas c(96, 96);
    // The centre is 2 pixels below the middle of the canvas because a star reaches less far down
    // than up: it spans y = 6 to about 85.6.
    c.fill(star(48, 50, 44, 19), hex(0xffc83d), 4, hex(0x8a5a00));
    save(c, "star_gold");
  }
  {
    Canvas c(96, 96);
    // Same shape as star_gold, so exchanging the two pictures moves nothing.
    c.fill(star(48, 50, 44, 19), hex(0x4a4f57), 4, hex(0x23272d));
    save(c, "star_empty");
  }
  {
    Canvas c(64, 64);
    c.fill(circle(32, 32, 28), hex(0xf5b700), 4, hex(0x8a5a00));
    c.fill(circle(32, 32, 14), hex(0xffd54d));
    save(c, "coin");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{32, 4}, {58, 24}, {32, 60}, {6, 24}}), hex(0x35d0e8), 4, hex(0x0b5e6b));
    save(c, "gem");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{32, 58}, {6, 30}, {6, 16}, {18, 6}, {32, 14}, {46, 6}, {58, 16}, {58, 30}}), hex(0xe74c3c), 4,
           hex(0x6e1a12));
    save(c, "heart");
  }

  // Interface: panels and buttons (drawn stretched by the interface), speed controls, heroes.
  {
    Canvas c(128, 128);
    c.fill(roundRect(4, 4, 124, 124, 22), hex(0x22303f, 0.92f), 4, hex(0x0f161e));
    save(c, "panel");
  }
  {
    Canvas c(128, 64);
    // The four buttons share one shape and differ only in colour; change the geometry in all of
    // them together.
    c.fill(roundRect(3, 3, 125, 61, 16), hex(0x3b8ed8), 3, hex(0x143d63));
    save(c, "button");
  }
  {
    Canvas c(128, 64);
    c.fill(roundRect(3, 3, 125, 61, 16), hex(0x4caf50), 3, hex(0x1d5e20));
    save(c, "button_green");
  }
  {
    Canvas c(128, 64);
    c.fill(roundRect(3, 3, 125, 61, 16), hex(0xd9534f), 3, hex(0x6e1a17));
    save(c, "button_red");
  }
  {  // a control the player cannot afford
    Canvas c(128, 64);
    c.fill(roundRect(3, 3, 125, 61, 16), hex(0x7d848c), 3, hex(0x3a3f45));
    save(c, "button_grey");
  }
  {
    Canvas c(64, 64);
    c.fill(roundRect(14, 12, 26, 52, 3), hex(0xffffff), 3, kInk);
    c.fill(roundRect(38, 12, 50, 52, 3), hex(0xffffff), 3, kInk);
    save(c, "icon_pause");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{18, 10}, {52, 32}, {18, 54}}), hex(0xffffff), 3, kInk);
    save(c, "icon_play");
  }
  {  // slower: one step back from the double arrow of faster
    Canvas c(64, 64);
    c.fill(roundRect(6, 28, 24, 36, 2), hex(0xffffff), 3, kInk);
    c.fill(polygon({{30, 12}, {58, 32}, {30, 52}}), hex(0xffffff), 3, kInk);
    save(c, "icon_slow");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{8, 12}, {32, 32}, {8, 52}}), hex(0xffffff), 3, kInk);
    c.fill(polygon({{32, 12}, {56, 32}, {32, 52}}), hex(0xffffff), 3, kInk);
    save(c, "icon_fast");
  }
  {
    Canvas c(64, 64);
    c.fill(ring(32, 32, 18, 10), hex(0xdfe6ee), 2, kInk);
    for (int i = 0; i < 8; ++i) {
      const float a = i * 3.14159265f / 4;
      // The teeth reach from radius 18 to 30, overlapping the ring's 13 to 23, and stay within the
      // 64-pixel canvas.
      c.fill(circle(32 + 24 * std::cos(a), 32 + 24 * std::sin(a), 6), hex(0xdfe6ee), 2, kInk);
    }
    c.fill(circle(32, 32, 8), hex(0x22303f));
    save(c, "icon_settings");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{22, 10}, {46, 32}, {22, 54}, {16, 48}, {32, 32}, {16, 16}}), hex(0xffffff), 3, kInk);
    save(c, "icon_next");
  }
  {
    Canvas c(128, 128);
    c.fill(polygon({{64, 8}, {84, 40}, {84, 92}, {44, 92}, {44, 40}}), hex(0xdfe6ee), 4, kInk);
    c.fill(polygon({{44, 70}, {24, 100}, {44, 96}}), hex(0xd9534f), 3, kInk);
    c.fill(polygon({{84, 70}, {104, 100}, {84, 96}}), hex(0xd9534f), 3, kInk);
    c.fill(polygon({{50, 92}, {78, 92}, {64, 122}}), hex(0xff9f1c), 3, kInk);
    save(c, "hero_rocket");
  }
  {
    Canvas c(128, 128);
    for (int i = 0; i < 3; ++i) {
      const float x = 36 + i * 28;
      // The shaft is painted before the head, which hides its top end between y = 30 and 34.
      c.fill(roundRect(x - 3, 30, x + 3, 112, 2), hex(0x8a5a2b), 2, kInk);
      c.fill(polygon({{x, 8}, {x + 10, 34}, {x - 10, 34}}), hex(0xdfe6ee), 3, kInk);
    }
    save(c, "hero_arrows");
  }
  {
    Canvas c(256, 256);
    // Covers radii 117 to 123, leaving the centre transparent. With no outline beneath it, the
    // band keeps its alpha of 0.85.
    c.fill(ring(128, 128, 120, 6), hex(0xffffff, 0.85f));
    save(c, "range_ring");
  }
  {
    Canvas c(16, 16);
    // Border pixels have their centres 0.5 inside the edge, which is full coverage, so the square
    // is solid right to its border.
    c.fill(roundRect(0, 0, 16, 16, 0), hex(0xffffff));
    save(c, "white");
  }
  // Main menu: level tiles, the world arrows, the padlock of a locked world, the store and back icons.
  {
    Canvas c(128, 128);
    c.fill(roundRect(4, 4, 124, 124, 24), hex(0xf4e6c4), 5, hex(0x7a5a33));
    // Sits 10 pixels inside the tile; the outline takes 5 of them and the other 5 remain as a
    // darker rim.
    c.fill(roundRect(14, 14, 114, 114, 18), hex(0xfff4da));
    save(c, "level_tile");
  }
  {
    Canvas c(128, 128);
    c.fill(roundRect(4, 4, 124, 124, 24), hex(0x9aa3ad), 5, hex(0x4a525b));
    c.fill(roundRect(14, 14, 114, 114, 18), hex(0xb4bcc4));
    save(c, "level_tile_locked");
  }
  for (int side = 0; side < 2; ++side) {
    Canvas c(96, 96);
    c.fill(circle(48, 48, 44), hex(0xf5b700), 4, hex(0x8a5a00));
    // Mirrors the arrow about x = 48: the tip is at 64 for the right arrow and 32 for the left.
    // Mirroring reverses the order of the points, which polygon accepts.
    const float d = side == 0 ? -1.f : 1.f;
    c.fill(polygon({{48 - 12 * d, 22},
                    {48 + 16 * d, 48},
                    {48 - 12 * d, 74},
                    {48 - 22 * d, 64},
                    {48 - 4 * d, 48},
                    {48 - 22 * d, 32}}),
           hex(0xffffff), 3, kInk);
    save(c, side == 0 ? "arrow_left" : "arrow_right");
  }
  {
    Canvas c(128, 128);
    c.fill(ring(64, 52, 26, 12), hex(0xdfe6ee), 3, kInk);
    // Must follow the ring, whose lower half it hides so that only the shackle shows.
    c.fill(roundRect(26, 50, 102, 116, 12), hex(0xf5b700), 4, hex(0x8a5a00));
    c.fill(circle(64, 76, 9), hex(0x5a3a00));
    c.fill(roundRect(60, 80, 68, 98, 3), hex(0x5a3a00));
    save(c, "lock");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{10, 22}, {54, 22}, {50, 56}, {14, 56}}), hex(0xffffff), 3, kInk);
    c.fill(ring(32, 20, 11, 5), hex(0xffffff), 2, kInk);
    save(c, "icon_store");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{8, 32}, {30, 10}, {30, 24}, {56, 24}, {56, 40}, {30, 40}, {30, 54}}), hex(0xffffff), 3, kInk);
    save(c, "icon_back");
  }
  // The turret store: a card, the selection marker drawn over it, the level buttons.
  {
    Canvas c(128, 160);
    c.fill(roundRect(3, 3, 125, 157, 18), hex(0x34495e), 3, hex(0x0f161e));
    // A square field for the upper part of the card; the strip below y = 116 stays plain.
    c.fill(roundRect(12, 12, 116, 116, 12), hex(0x4a6580));
    save(c, "card");
  }
  {
    Canvas c(128, 160);
    const Sdf frame = roundRect(5, 5, 123, 155, 17);
    // Taking the absolute distance turns the filled frame into a band 9 pixels wide, centred on
    // its edge. The left side runs from x = 0.5 to 9.5, so it just fits the canvas, and the middle
    // stays transparent to let the card show through.
    c.fill([=](float x, float y) { return std::abs(frame(x, y)) - 4.5f; }, hex(0xffc83d), 1.5f, hex(0x8a5a00));
    save(c, "card_marker");
  }
  {
    Canvas c(64, 64);
    c.fill(roundRect(12, 26, 52, 38, 3), hex(0xffffff), 3, kInk);
    save(c, "icon_minus");
  }
  {
    Canvas c(64, 64);
    // One outline of twelve points, not two crossed bars, because the second bar's outline would
    // cut across the first.
    c.fill(polygon({{26, 12},
                    {38, 12},
                    {38, 26},
                    {52, 26},
                    {52, 38},
                    {38, 38},
                    {38, 52},
                    {26, 52},
                    {26, 38},
                    {12, 38},
                    {12, 26},
                    {26, 26}}),
           hex(0xffffff), 3, kInk);
    save(c, "icon_plus");
  }
  // Targeting rules on a turret's menu: a file of enemies walking right (first and last), a
  // full and a nearly empty health bar (strongest and weakest), the keep (closest to the keep).
  // Each differs by shape, not only by colour.
  for (int rule = 0; rule < 2; ++rule) {
    Canvas c(64, 64);
    const float xs[3] = {10, 30, 50};
    // The file walks right, so the rightmost enemy is the first and the leftmost the last.
    const int picked = rule == 0 ? 2 : 0;
    for (int i = 0; i < 3; ++i)
      if (i != picked) c.fill(circle(xs[i], 32, 6), hex(0x9aa7b4), 2, kInk);
    c.fill(circle(xs[picked], 32, 9), hex(0xffffff), 3, kInk);
    c.fill(ring(xs[picked], 32, 15, 4), hex(0xffd23c), 1.5f, kInk);
    save(c, rule == 0 ? "target_first" : "target_last");
  }
  for (int rule = 0; rule < 2; ++rule) {
    Canvas c(64, 64);
    c.fill(roundRect(4, 20, 60, 44, 5), hex(0x2a323c), 3, kInk);
    // The full bar is 48 pixels long and the nearly empty one 10, both starting at x = 8 inside
    // the frame's outline.
    c.fill(roundRect(8, 24, rule == 0 ? 56 : 18, 40, 3), hex(rule == 0 ? 0xffffff : 0xffd23c));
    if (rule == 0)
      c.fill(polygon({{32, 2}, {42, 14}, {22, 14}}), hex(0xffffff), 2, kInk);
    else
      c.fill(polygon({{22, 50}, {42, 50}, {32, 62}}), hex(0xffffff), 2, kInk);
    save(c, rule == 0 ? "target_strong" : "target_weak");
  }
  {
    Canvas c(64, 64);
    c.fill(polygon({{30, 58},
                    {30, 14},
                    {36, 14},
                    {36, 20},
                    {42, 20},
                    {42, 14},
                    {48, 14},
                    {48, 20},
                    {54, 20},
                    {54, 14},
                    {60, 14},
                    {60, 58}}),
           hex(0xdfe6ee), 3, kInk);
    c.fill(roundRect(40, 40, 50, 58, 4), hex(0x2a323c));
    c.fill(polygon({{4, 30}, {16, 30}, {16, 22}, {26, 36}, {16, 50}, {16, 42}, {4, 42}}), hex(0xffd23c), 2, kInk);
    save(c, "target_keep");
  }
  for (int size : {192, 512}) {
    Canvas c(size, size);
    appIcon(c, size);
    // Saved directly because the helper above writes to the sprite directory; failures still count
    // in the same total.
    if (!c.save(iconDir + "/icon-" + std::to_string(size) + ".png")) {
      std::fprintf(stderr, "cannot write %s/icon-%d.png\n", iconDir.c_str(), size);
      ++failed;
    }
  }
  // Any single failure makes the whole run return 1, and the closing message appears only when
  // every file was written.
  if (failed) return 1;
  std::printf("sprites written to %s, app icons to %s\n", dir.c_str(), iconDir.c_str());
  return 0;
}
