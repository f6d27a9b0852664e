#include "engine/render/gl/ShadowMap.h"

#include "engine/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kl::gl {

ShadowMap::~ShadowMap() {
  const Api& g = api();
  if (!g.DeleteTextures) return;
  g.DeleteFramebuffers(1, &fbo_);
  g.DeleteTextures(1, &texture_);
}

void ShadowMap::ensure(int size) {
  if (size == size_) return;
  const Api& g = api();
  g.DeleteFramebuffers(1, &fbo_);
  g.DeleteTextures(1, &texture_);
  size_ = size;
  g.GenTextures(1, &texture_);
  g.BindTexture(TEXTURE_2D, texture_);
  g.TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(DEPTH_COMPONENT24), size, size, 0, DEPTH_COMPONENT, UNSIGNED_INT,
               nullptr);
  g.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint>(LINEAR));
  g.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint>(LINEAR));
  g.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, static_cast<GLint>(CLAMP_TO_EDGE));
  g.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, static_cast<GLint>(CLAMP_TO_EDGE));
  g.TexParameteri(TEXTURE_2D, TEXTURE_COMPARE_MODE, static_cast<GLint>(COMPARE_REF_TO_TEXTURE));
  g.TexParameteri(TEXTURE_2D, TEXTURE_COMPARE_FUNC, static_cast<GLint>(LEQUAL));
  g.GenFramebuffers(1, &fbo_);
  g.BindFramebuffer(FRAMEBUFFER, fbo_);
  g.FramebufferTexture2D(FRAMEBUFFER, DEPTH_ATTACHMENT, TEXTURE_2D, texture_, 0);
  const GLenum none = NONE;
  g.DrawBuffers(1, &none);
  g.ReadBuffer(NONE);
}

void ShadowMap::begin() const {
  const Api& g = api();
  g.BindFramebuffer(FRAMEBUFFER, fbo_);
  g.Viewport(0, 0, size_, size_);
  g.Clear(DEPTH_BUFFER_BIT);
}

Mat4 ShadowMap::fit(const CameraView& camera, Vec3 toLight, float distance, int size, float& texelWorldSize) {
  // The eight corners of the view between the near plane and `distance`.
  const Mat4 inverse = glm::inverse(camera.viewProjection());
  const float share = std::clamp((distance - camera.nearPlane) / (camera.farPlane - camera.nearPlane), 0.f, 1.f);
  Vec3 corners[8];
  for (int i = 0; i < 4; ++i) {
    const Vec2 xy(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f);
    const Vec4 n = inverse * Vec4(xy, -1.f, 1.f), f = inverse * Vec4(xy, 1.f, 1.f);
    const Vec3 nearPoint = Vec3(n) / n.w, farPoint = Vec3(f) / f.w;
    corners[i] = nearPoint;
    corners[i + 4] = nearPoint + (farPoint - nearPoint) * share;
  }
  // A box around the corners in the light's frame. The light's frame is fixed (it does not
  // follow the camera), so while the camera only pans the box keeps its size; its size and
  // position are rounded to whole texels so shadow edges do not crawl.
  const Vec3 dir = glm::normalize(toLight);
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightFrame = glm::lookAtLH(Vec3(0.f), -dir, up);
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Vec3& c : corners) {
    const Vec3 p(lightFrame * Vec4(c, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y));
  texelWorldSize = extent / float(size);
  Vec2 centre = (Vec2(lo) + Vec2(hi)) * 0.5f;
  centre = glm::floor(centre / texelWorldSize) * texelWorldSize;
  // Casters up to `distance` toward the light from the view still throw shadows into it.
  const float nearZ = lo.z - distance, farZ = hi.z + 1.f;
  const Mat4 projection = glm::orthoLH_NO(centre.x - extent * 0.5f, centre.x + extent * 0.5f, centre.y - extent * 0.5f,
                                          centre.y + extent * 0.5f, nearZ, farZ);
  return projection * lightFrame;
}

}  // namespace kl::gl
