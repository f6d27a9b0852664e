#include "engine/render/gl/FlatBatch.h"

#include "engine/render/gl/GlProgram.h"
#include "engine/ui/UiDrawList.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdint>

namespace kl::gl {

namespace {
const void* offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }
// The atlas's unit: 0 holds sprites, 1 the lit shader's shadow map.
constexpr GLint kGlyphUnit = 2;
}  // namespace

FlatBatch::FlatBatch(std::function<GLuint(const void*)> texture, const void* glyphs)
    : texture_(std::move(texture)), glyphs_(glyphs) {
  const Api& g = api();
  g.GenVertexArrays(1, &vao_);
  g.BindVertexArray(vao_);
  g.GenBuffers(1, &vbo_);
  g.BindBuffer(ARRAY_BUFFER, vbo_);
  constexpr GLsizei stride = sizeof(FlatVertex);
  g.EnableVertexAttribArray(0);
  g.VertexAttribPointer(0, 3, FLOAT, FALSE, stride, offset(offsetof(FlatVertex, position)));
  g.EnableVertexAttribArray(1);
  g.VertexAttribPointer(1, 2, FLOAT, FALSE, stride, offset(offsetof(FlatVertex, uv)));
  g.EnableVertexAttribArray(2);
  g.VertexAttribPointer(2, 4, FLOAT, FALSE, stride, offset(offsetof(FlatVertex, color)));

  // Instanced rectangles: the corners of two triangles (wound as painters wind a quad) per
  // vertex, the rectangle per instance.
  static constexpr float kCorners[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0};
  g.GenVertexArrays(1, &quadVao_);
  g.BindVertexArray(quadVao_);
  g.GenBuffers(1, &cornerVbo_);
  g.BindBuffer(ARRAY_BUFFER, cornerVbo_);
  g.BufferData(ARRAY_BUFFER, sizeof(kCorners), kCorners, STATIC_DRAW);
  g.EnableVertexAttribArray(0);
  g.VertexAttribPointer(0, 3, FLOAT, FALSE, 3 * sizeof(float), offset(0));
  g.GenBuffers(1, &instanceVbo_);
  g.BindBuffer(ARRAY_BUFFER, instanceVbo_);
  constexpr GLsizei quadStride = sizeof(UiQuad);
  const auto perInstance = [&](GLuint location, GLint size, std::size_t at) {
    g.EnableVertexAttribArray(location);
    g.VertexAttribPointer(location, size, FLOAT, FALSE, quadStride, offset(at));
    g.VertexAttribDivisor(location, 1);
  };
  perInstance(2, 4, offsetof(UiQuad, color));
  perInstance(3, 4, offsetof(UiQuad, origin));  // w: the fill
  perInstance(4, 3, offsetof(UiQuad, right));
  perInstance(5, 3, offsetof(UiQuad, up));
  g.BindVertexArray(0);
}

FlatBatch::~FlatBatch() {
  const Api& g = api();
  if (!g.DeleteBuffers) return;
  g.DeleteBuffers(1, &vbo_);
  g.DeleteVertexArrays(1, &vao_);
  g.DeleteBuffers(1, &cornerVbo_);
  g.DeleteBuffers(1, &instanceVbo_);
  g.DeleteVertexArrays(1, &quadVao_);
}

void FlatBatch::begin(GlProgram& program, const Mat4& matrix, int* drawCalls) {
  program_ = &program;
  drawCalls_ = drawCalls;
  program.use();
  api().UniformMatrix4fv(program.uniform("uMatrix"), 1, FALSE, glm::value_ptr(matrix));
  api().Uniform1i(program.uniform("uTexture"), 0);
  api().Uniform1i(program.uniform("uGlyphs"), kGlyphUnit);
  api().Uniform1i(program.uniform("uInstanced"), 0);
  key_ = nullptr;
  mode_ = FlatMode::Color;
  vertices_.clear();
  runs_.clear();
}

void FlatBatch::state(const void* texture, FlatMode mode) {
  key_ = texture;
  mode_ = mode;
}

void FlatBatch::triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) {
  if (runs_.empty() || !runs_.back().quads.empty() || !runs_.back().counted || runs_.back().key != key_ ||
      runs_.back().mode != mode_)
    runs_.push_back({key_, mode_, vertices_.size(), 0, {}, true});
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  runs_.back().count += 3;
}

void FlatBatch::quads(std::span<const UiQuad> quads) {
  if (!quads.empty()) runs_.push_back({nullptr, FlatMode::Color, 0, 0, quads, true});
}

void FlatBatch::warmInstanced() {
  // All zero: every corner on one point (no area, no fragment) and transparent besides.
  static const UiQuad kNothing{Vec3(0.f), 0.f, Vec3(0.f), Vec3(0.f), Vec4(0.f)};
  if (!instancedDrawn_) runs_.push_back({nullptr, FlatMode::Color, 0, 0, std::span(&kNothing, 1), false});
}

void FlatBatch::warmTextures(std::span<const void* const> textures) {
  // Three times the same transparent point: a triangle without area, which has no fragment.
  static const FlatVertex kNowhere{Vec3(0.f), Vec2(0.f), Vec4(0.f)};
  for (const void* key : textures) {
    runs_.push_back({key, FlatMode::Texture, vertices_.size(), 3, {}, false});
    for (int i = 0; i < 3; ++i) vertices_.push_back(kNowhere);
  }
}

void FlatBatch::end() {
  if (!program_) return;
  const Api& g = api();
  // Everything is drawn here, after the whole pass was painted: the glyphs its texts packed
  // into the atlas go up in one upload before any draw reads the atlas. Uploading into a
  // texture that queued draws still read makes software GL wait for them to finish.
  g.ActiveTexture(TEXTURE0 + kGlyphUnit);
  g.BindTexture(TEXTURE_2D, texture_(glyphs_));
  g.ActiveTexture(TEXTURE0);
  if (!vertices_.empty()) {
    g.BindBuffer(ARRAY_BUFFER, vbo_);
    g.BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(FlatVertex)), vertices_.data(),
                 STREAM_DRAW);
  }
  // Both units always hold a texture of the kind their sampler was first drawn with, whatever
  // the mode reads: software GL builds the shader again for every other combination, and
  // WebGL rejects a draw whose sampler finds a texture of another kind.
  for (const Run& run : runs_) {
    g.Uniform1i(program_->uniform("uMode"), static_cast<GLint>(run.mode));
    g.BindTexture(TEXTURE_2D, texture_(run.key == glyphs_ ? nullptr : run.key));
    if (run.quads.empty()) {
      g.BindVertexArray(vao_);
      g.DrawArrays(TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    } else {
      g.Uniform1i(program_->uniform("uInstanced"), 1);
      g.BindVertexArray(quadVao_);
      g.BindBuffer(ARRAY_BUFFER, instanceVbo_);
      g.BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(run.quads.size_bytes()), run.quads.data(), STREAM_DRAW);
      g.DrawArraysInstanced(TRIANGLES, 0, 6, static_cast<GLsizei>(run.quads.size()));
      g.Uniform1i(program_->uniform("uInstanced"), 0);
      instancedDrawn_ = true;
    }
    if (drawCalls_ && run.counted) ++*drawCalls_;
  }
  runs_.clear();
  vertices_.clear();
  g.BindVertexArray(0);
  program_ = nullptr;
}

}  // namespace kl::gl
