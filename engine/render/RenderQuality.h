#pragma once

namespace kl {

/// What one graphics quality level changes. Level 0 is for the weakest phones (no shadows,
/// three quarters of the pixels, a quarter of the particles); level 4 the best desktop look.
/// On a dense screen (a phone's 2.6 pixels per point) the 3D scene is also held to a level's
/// density and scaled up, so a phone does not shade seven times the pixels of a desktop
/// window of the same size; the interface always draws at full resolution.
struct RenderQuality {
  float renderScale = 1.f;      // share of the window's pixels the 3D scene is drawn at
  float maxDensity = 0.f;       // most 3D pixels per window point (0: no limit)
  int msaaSamples = 0;          // 0: no multisampling
  int shadowMapSize = 0;        // 0: no shadows
  int shadowFilterTaps = 0;     // taps per side of the shadow filter (1: hard edges)
  float particleDensity = 1.f;  // share of each particle system's particles drawn

  static constexpr int kLevels = 5;
  /// The settings of a level; out-of-range levels are clamped to 0..4.
  static RenderQuality level(int level);
  /// The share of the window's pixels the 3D scene is drawn at on a screen of `density`
  /// pixels per point.
  float sceneScale(float density) const {
    if (maxDensity <= 0.f || density <= maxDensity) return renderScale;
    return renderScale * maxDensity / density;
  }
};

inline RenderQuality RenderQuality::level(int level) {
  constexpr RenderQuality table[kLevels] = {
      {0.75f, 1.f, 0, 0, 0, 0.25f}, {1.f, 1.5f, 0, 1024, 1, 0.5f}, {1.f, 2.f, 0, 2048, 2, 0.75f},
      {1.f, 2.f, 2, 2048, 3, 1.f},  {1.f, 0.f, 4, 4096, 4, 1.f},
  };
  return table[level < 0 ? 0 : level >= kLevels ? kLevels - 1 : level];
}

}  // namespace kl
