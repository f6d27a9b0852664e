#pragma once

#include "engine/render/Painter.h"
#include "engine/render/gl/GlApi.h"

#include <functional>
#include <span>
#include <vector>

namespace kl {
struct UiQuad;
}

namespace kl::gl {

class GlProgram;

/// Draws painters' triangles with the flat shader: triangles gather while the state (texture,
/// mode) stays the same, and each run becomes one draw call, so a panel of images that share
/// a sprite, or a label's glyphs, cost one draw. A pass's draws are all made at end(), in the
/// order painted, from one vertex upload.
class FlatBatch : public TriangleSink {
 public:
  /// `texture` turns a painter's picture key into a GL texture (nullptr: triangles without a
  /// picture, which bind that texture all the same); `glyphs` is the key of the glyph atlas,
  /// which the shader reads through a sampler of its own.
  FlatBatch(std::function<GLuint(const void*)> texture, const void* glyphs);
  ~FlatBatch() override;
  FlatBatch(const FlatBatch&) = delete;
  FlatBatch& operator=(const FlatBatch&) = delete;

  /// Starts a pass with the flat program and a matrix from the triangles' space to clip space;
  /// draw calls are counted into `drawCalls`.
  void begin(GlProgram& program, const Mat4& matrix, int* drawCalls);
  /// Draws what the pass gathered.
  void end();

  void state(const void* texture, FlatMode mode) override;
  void triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) override;
  /// Draws plain-colour rectangles in one instanced call, after what is gathered before them;
  /// `quads` must stay alive until end().
  void quads(std::span<const UiQuad> quads);
  /// Until the first rectangles are drawn, has end() draw one rectangle of no size with the
  /// pass's state: software GL builds the instanced path's vertex program at its first draw,
  /// and this way it builds it at a time of the renderer's choosing rather than when the
  /// battle's first health bar shows. Nothing is drawn and no draw call counted.
  void warmInstanced();
  /// Has end() draw one triangle of no size with each texture in `textures` (sprite keys), in
  /// the pass's state: software GL builds the program again for each kind of texture it is
  /// first drawn with (its size can make a kind of its own: a 96x96 sprite after the 2x2
  /// white one does), and this way that happens when the renderer chooses, not at the first
  /// tap that shows such an image. Nothing is drawn and no draw call counted.
  void warmTextures(std::span<const void* const> textures);
  /// True once rectangles were drawn (for real or by warmInstanced()).
  bool instancedDrawn() const { return instancedDrawn_; }

 private:
  // One draw: a run of triangles in one state, or a span of rectangles.
  struct Run {
    const void* key;
    FlatMode mode;
    std::size_t first, count;  // triangles' vertices
    std::span<const UiQuad> quads;
    bool counted = true;
  };

  std::function<GLuint(const void*)> texture_;
  const void* glyphs_ = nullptr;
  GlProgram* program_ = nullptr;
  int* drawCalls_ = nullptr;
  const void* key_ = nullptr;
  FlatMode mode_ = FlatMode::Color;
  std::vector<FlatVertex> vertices_;
  std::vector<Run> runs_;
  bool instancedDrawn_ = false;
  GLuint vao_ = 0, vbo_ = 0;
  // The unit quad and the rectangles drawn on it.
  GLuint quadVao_ = 0, cornerVbo_ = 0, instanceVbo_ = 0;
};

}  // namespace kl::gl
