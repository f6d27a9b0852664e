#include "engine/render/gl/FrameTargets.h"

#include "engine/core/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kl::gl {

FrameTargets::~FrameTargets() { release(); }

void FrameTargets::release() {
  const Api& g = api();
  if (!g.DeleteFramebuffers) return;
  g.DeleteFramebuffers(1, &sceneFbo_);
  g.DeleteFramebuffers(1, &finalFbo_);
  g.DeleteRenderbuffers(1, &sceneColor_);
  g.DeleteRenderbuffers(1, &sceneDepth_);
  g.DeleteTextures(1, &finalColor_);
  sceneFbo_ = finalFbo_ = sceneColor_ = sceneDepth_ = finalColor_ = 0;
}

void FrameTargets::ensure(int width, int height, float scale, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (samples > 0) scale = 1.f;
  if (width == width_ && height == height_ && scale == scale_ && samples == samples_) return;
  release();
  const Api& g = api();
  width_ = width;
  height_ = height;
  scale_ = scale;
  samples_ = samples;
  GLint maxSamples = 0;
  g.GetIntegerv(MAX_SAMPLES, &maxSamples);
  samples = std::min(samples, static_cast<int>(maxSamples));
  sceneWidth_ = std::max(1, static_cast<int>(std::lround(width * scale)));
  sceneHeight_ = std::max(1, static_cast<int>(std::lround(height * scale)));

  g.GenTextures(1, &finalColor_);
  g.BindTexture(TEXTURE_2D, finalColor_);
  // Desktop GL picks a texture layout that matches the pixels it is given when the internal
  // format is unsized: BGRA bytes, as the window has them.
  g.TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(gles_ ? RGBA8 : RGBA), width_, height_, 0, gles_ ? RGBA : BGRA,
               UNSIGNED_BYTE, nullptr);
  g.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint>(LINEAR));
  g.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint>(LINEAR));
  g.GenFramebuffers(1, &finalFbo_);
  g.BindFramebuffer(FRAMEBUFFER, finalFbo_);
  g.FramebufferTexture2D(FRAMEBUFFER, COLOR_ATTACHMENT0, TEXTURE_2D, finalColor_, 0);

  // A scene of the final buffer's size without multisampling is drawn straight into it, with a
  // depth buffer of its own: no copy each frame (on software GL the copy is also a shader to
  // compile before the first frame).
  direct_ = samples == 0 && sceneWidth_ == width_ && sceneHeight_ == height_;
  g.GenRenderbuffers(1, &sceneDepth_);
  g.BindRenderbuffer(RENDERBUFFER, sceneDepth_);
  g.RenderbufferStorageMultisample(RENDERBUFFER, samples, DEPTH_COMPONENT24, sceneWidth_, sceneHeight_);
  if (direct_) {
    g.FramebufferRenderbuffer(FRAMEBUFFER, DEPTH_ATTACHMENT, RENDERBUFFER, sceneDepth_);
  } else {
    g.GenRenderbuffers(1, &sceneColor_);
    g.BindRenderbuffer(RENDERBUFFER, sceneColor_);
    g.RenderbufferStorageMultisample(RENDERBUFFER, samples, RGBA8, sceneWidth_, sceneHeight_);
    g.GenFramebuffers(1, &sceneFbo_);
    g.BindFramebuffer(FRAMEBUFFER, sceneFbo_);
    g.FramebufferRenderbuffer(FRAMEBUFFER, COLOR_ATTACHMENT0, RENDERBUFFER, sceneColor_);
    g.FramebufferRenderbuffer(FRAMEBUFFER, DEPTH_ATTACHMENT, RENDERBUFFER, sceneDepth_);
    if (g.CheckFramebufferStatus(FRAMEBUFFER) != FRAMEBUFFER_COMPLETE)
      diagnostic("render: the scene framebuffer (" + std::to_string(sceneWidth_) + "x" + std::to_string(sceneHeight_) +
                 ", " + std::to_string(samples) + " samples) is incomplete");
    g.BindFramebuffer(FRAMEBUFFER, finalFbo_);
  }
  if (g.CheckFramebufferStatus(FRAMEBUFFER) != FRAMEBUFFER_COMPLETE)
    diagnostic("render: the final framebuffer is incomplete");
  // Starts black and opaque, so a screenshot before the first frame is defined.
  g.ClearColor(0, 0, 0, 1);
  g.Clear(COLOR_BUFFER_BIT);
  g.BindTexture(TEXTURE_2D, 0);  // never left where a draw into it could sample it
}

const Mat4& FrameTargets::flipY() {
  static const Mat4 flip = glm::scale(Mat4(1.f), Vec3(1.f, -1.f, 1.f));
  return flip;
}

void FrameTargets::bindScene() const {
  api().BindFramebuffer(FRAMEBUFFER, direct_ ? finalFbo_ : sceneFbo_);
  api().Viewport(0, 0, sceneWidth_, sceneHeight_);
}

void FrameTargets::sceneToFinal() const {
  if (direct_) return;  // drawn there already
  const Api& g = api();
  g.BindFramebuffer(READ_FRAMEBUFFER, sceneFbo_);
  g.BindFramebuffer(DRAW_FRAMEBUFFER, finalFbo_);
  const bool sameSize = sceneWidth_ == width_ && sceneHeight_ == height_;
  g.BlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, width_, height_, COLOR_BUFFER_BIT,
                    sameSize ? NEAREST : LINEAR);
}

void FrameTargets::bindFinal() const {
  api().BindFramebuffer(FRAMEBUFFER, finalFbo_);
  api().Viewport(0, 0, width_, height_);
}

void FrameTargets::finalToWindow() const {
  const Api& g = api();
  g.BindFramebuffer(READ_FRAMEBUFFER, finalFbo_);
  g.BindFramebuffer(DRAW_FRAMEBUFFER, 0);
  // The window's rows run top to bottom: turning the buffer over in GL's terms copies it row
  // for row.
  g.BlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, COLOR_BUFFER_BIT, NEAREST);
  g.BindFramebuffer(FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> FrameTargets::readFinal() const {
  const Api& g = api();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
  g.BindFramebuffer(READ_FRAMEBUFFER, finalFbo_);
  g.PixelStorei(PACK_ALIGNMENT, 1);
  g.ReadPixels(0, 0, width_, height_, RGBA, UNSIGNED_BYTE, rgba.data());
  // The buffer holds the picture top row first, as image files do.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* src = &rgba[static_cast<std::size_t>(y) * width_ * 4];
    std::uint8_t* dst = &rgb[static_cast<std::size_t>(y) * width_ * 3];
    for (int x = 0; x < width_; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  return rgb;
}

}  // namespace kl::gl
