#pragma once

#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"

namespace kl {
struct CameraView;
}

namespace kl::gl {

/// The depth texture the sun renders into, and how it is fitted to the view.
class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  /// Makes the texture `size` pixels square (no-op when it already is).
  void ensure(int size);
  /// Binds it as the render target, cleared.
  void begin() const;
  GLuint texture() const { return texture_; }
  int size() const { return size_; }

  /// The light's view-projection: an orthographic box around the part of the camera's view
  /// nearer than `distance`, snapped to whole texels so shadow edges do not crawl as the
  /// camera pans. `toLight` is the direction toward the light.
  static Mat4 fit(const CameraView& camera, Vec3 toLight, float distance, int size, float& texelWorldSize);

 private:
  int size_ = 0;
  GLuint fbo_ = 0, texture_ = 0;
};

}  // namespace kl::gl
