#include "engine/render/gl/MeshCache.h"

#include "engine/render/Mesh.h"

#include <cstdint>

namespace kl::gl {

namespace {
const void* offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }
}  // namespace

MeshCache::~MeshCache() {
  const Api& g = api();
  if (!g.DeleteBuffers) return;
  for (auto& [mesh, m] : meshes_) {
    g.DeleteVertexArrays(1, &m.vao);
    g.DeleteBuffers(1, &m.vbo);
  }
}

const MeshCache::GpuMesh& MeshCache::upload(const Mesh& mesh) {
  auto it = meshes_.find(&mesh);
  if (it != meshes_.end()) return it->second;
  const Api& g = api();
  GpuMesh m;
  m.vertexCount = static_cast<GLsizei>(mesh.vertices.size());
  g.GenVertexArrays(1, &m.vao);
  g.BindVertexArray(m.vao);
  g.GenBuffers(1, &m.vbo);
  g.BindBuffer(ARRAY_BUFFER, m.vbo);
  g.BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               STATIC_DRAW);
  constexpr GLsizei stride = sizeof(MeshVertex);
  g.EnableVertexAttribArray(0);
  g.VertexAttribPointer(0, 3, FLOAT, FALSE, stride, offset(offsetof(MeshVertex, position)));
  g.EnableVertexAttribArray(1);
  g.VertexAttribPointer(1, 3, FLOAT, FALSE, stride, offset(offsetof(MeshVertex, normal)));
  g.EnableVertexAttribArray(2);
  g.VertexAttribPointer(2, 2, FLOAT, FALSE, stride, offset(offsetof(MeshVertex, uv)));
  for (GLuint a = 3; a <= 8; ++a) {
    g.EnableVertexAttribArray(a);
    g.VertexAttribDivisor(a, 1);
  }
  g.BindVertexArray(0);
  return meshes_.emplace(&mesh, m).first->second;
}

void MeshCache::drawInstanced(const Mesh& mesh, GLuint instances, std::size_t first, std::size_t count) {
  const GpuMesh& m = upload(mesh);
  const Api& g = api();
  g.BindVertexArray(m.vao);
  g.BindBuffer(ARRAY_BUFFER, instances);
  // GL 3.3 and ES 3.0 have no base-instance draws, so the per-instance attributes point at
  // the batch's first record instead.
  const std::size_t base = first * sizeof(DrawInstance);
  constexpr GLsizei stride = sizeof(DrawInstance);
  for (GLuint column = 0; column < 4; ++column)
    g.VertexAttribPointer(3 + column, 4, FLOAT, FALSE, stride, offset(base + column * sizeof(Vec4)));
  g.VertexAttribPointer(7, 4, FLOAT, FALSE, stride, offset(base + offsetof(DrawInstance, color)));
  g.VertexAttribPointer(8, 4, FLOAT, FALSE, stride, offset(base + offsetof(DrawInstance, emission)));
  g.DrawArraysInstanced(TRIANGLES, 0, m.vertexCount, static_cast<GLsizei>(count));
}

}  // namespace kl::gl
