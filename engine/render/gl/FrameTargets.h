#pragma once

#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"

#include <cstdint>
#include <vector>

namespace kl::gl {

/// The framebuffers of a frame. The 3D scene is drawn into `scene` (at the quality level's
/// render scale, multisampled when asked; multisampling implies full scale), then copied into
/// `final`, a window-sized colour texture on which the interface is drawn; a scene at full
/// scale without multisampling is drawn into `final` directly (with a depth buffer). `final` is what
/// the window shows and what a screenshot reads, so a screenshot taken between frames is the
/// last finished frame.
///
/// Both buffers hold the picture upside down (top row first, as a window's memory does), and on
/// desktop GL `final` has the window's byte order: putting the frame in the window is then a plain
/// copy. An upright buffer, or another byte order, makes software GL (llvmpipe) flip it with a
/// shader of its own, compiled before the first frame can show (40 ms of a first start) and run
/// every frame. Whatever draws into these buffers puts flipY() after its projection, and turns
/// its front faces around.
class FrameTargets {
 public:
  FrameTargets() = default;
  ~FrameTargets();
  FrameTargets(const FrameTargets&) = delete;
  FrameTargets& operator=(const FrameTargets&) = delete;

  /// On GL ES (and WebGL) `final` is plain RGBA: ES has no textures in the window's byte order.
  void setGles(bool gles) { gles_ = gles; }
  /// (Re)makes the buffers when the window size, scale or sample count changed.
  void ensure(int width, int height, float scale, int samples);
  /// Turns clip space upside down, for every draw into these buffers.
  static const Mat4& flipY();
  void bindScene() const;
  /// Resolves (and scales) the scene into the final buffer.
  void sceneToFinal() const;
  void bindFinal() const;
  /// Copies the final buffer into the window's framebuffer.
  void finalToWindow() const;
  /// The final buffer's pixels, top row first, RGB.
  std::vector<std::uint8_t> readFinal() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int sceneWidth() const { return sceneWidth_; }
  int sceneHeight() const { return sceneHeight_; }

 private:
  void release();

  int width_ = 0, height_ = 0, sceneWidth_ = 0, sceneHeight_ = 0, samples_ = -1;
  float scale_ = 0.f;
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  GLuint finalFbo_ = 0, finalColor_ = 0;
  bool direct_ = false;  // the scene is drawn into the final buffer
  bool gles_ = false;
};

}  // namespace kl::gl
