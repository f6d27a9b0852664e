#include "engine/render/gl/FlatBatch.h"

#include "engine/render/gl/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdint>

namespace kl::gl {

namespace {
const void* offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }
}  // namespace

FlatBatch::FlatBatch(std::function<GLuint(const void*)> texture) : texture_(std::move(texture)) {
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
  g.BindVertexArray(0);
}

FlatBatch::~FlatBatch() {
  const Api& g = api();
  if (!g.DeleteBuffers) return;
  g.DeleteBuffers(1, &vbo_);
  g.DeleteVertexArrays(1, &vao_);
}

void FlatBatch::begin(GlProgram& program, const Mat4& matrix, int* drawCalls) {
  program_ = &program;
  drawCalls_ = drawCalls;
  program.use();
  api().UniformMatrix4fv(program.uniform("uMatrix"), 1, FALSE, glm::value_ptr(matrix));
  api().Uniform1i(program.uniform("uTexture"), 0);
  key_ = nullptr;
  mode_ = FlatMode::Color;
  vertices_.clear();
}

void FlatBatch::state(const void* texture, FlatMode mode) {
  if (texture == key_ && mode == mode_) return;
  flush();
  key_ = texture;
  mode_ = mode;
}

void FlatBatch::triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

void FlatBatch::flush() {
  if (vertices_.empty() || !program_) return;
  const Api& g = api();
  g.Uniform1i(program_->uniform("uMode"), static_cast<GLint>(mode_));
  g.ActiveTexture(TEXTURE0);
  g.BindTexture(TEXTURE_2D, texture_(key_));
  g.BindVertexArray(vao_);
  g.BindBuffer(ARRAY_BUFFER, vbo_);
  g.BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(FlatVertex)), vertices_.data(),
               STREAM_DRAW);
  g.DrawArrays(TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  if (drawCalls_) ++*drawCalls_;
  vertices_.clear();
}

void FlatBatch::end() {
  flush();
  api().BindVertexArray(0);
  program_ = nullptr;
}

}  // namespace kl::gl
