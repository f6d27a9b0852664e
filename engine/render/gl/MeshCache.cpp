/*
 * Draws many copies of a mesh in one call, building what the GPU needs on first use.
 * drawInstanced() gets the vertex buffer from upload(), then the vertex array for that mesh and
 * instance buffer, and issues the draw. Later draws of the same pair find both in the maps.
 */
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
  for (auto& [mesh, m] : meshes_) g.DeleteBuffers(1, &m.vbo);
  for (auto& [key, vao] : vertexArrays_) g.DeleteVertexArrays(1, &vao);
}

const MeshCache::GpuMesh& MeshCache::upload(const Mesh& mesh) {
  // The address is the key, so a mesh must stay in place and unchanged while it is cached.
  auto it = meshes_.find(&mesh);
  if (it != meshes_.end()) return it->second;
  const Api& g = api();
  GpuMesh m;
  m.vertexCount = static_cast<GLsizei>(mesh.vertices.size());
  g.GenBuffers(1, &m.vbo);
  g.BindBuffer(ARRAY_BUFFER, m.vbo);
  g.BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               STATIC_DRAW);
  return meshes_.emplace(&mesh, m).first->second;
}

GLuint MeshCache::vertexArray(const Mesh& mesh, const GpuMesh& m, GLuint instances) {
  // Adds a 0 as placeholder, which GenVertexArrays overwrites below when the pair is new.
  auto [it, made] = vertexArrays_.try_emplace({&mesh, instances}, 0);
  if (!made) return it->second;
  const Api& g = api();
  g.GenVertexArrays(1, &it->second);
  g.BindVertexArray(it->second);
  g.BindBuffer(ARRAY_BUFFER, m.vbo);
  constexpr GLsizei stride = sizeof(MeshVertex);
  g.EnableVertexAttribArray(0);
  g.VertexAttribPointer(0, 3, FLOAT, FALSE, stride, offset(offsetof(MeshVertex, position)));
  g.EnableVertexAttribArray(1);
  g.VertexAttribPointer(1, 3, FLOAT, FALSE, stride, offset(offsetof(MeshVertex, normal)));
  g.EnableVertexAttribArray(2);
  g.VertexAttribPointer(2, 2, FLOAT, FALSE, stride, offset(offsetof(MeshVertex, uv)));
  // The mesh attributes above have already recorded their buffer, so rebinding affects only the
  // pointers that follow.
  g.BindBuffer(ARRAY_BUFFER, instances);
  constexpr GLsizei instanceStride = sizeof(DrawInstance);
  const auto perInstance = [&](GLuint location, std::size_t at) {
    g.EnableVertexAttribArray(location);
    g.VertexAttribPointer(location, 4, FLOAT, FALSE, instanceStride, offset(at));
    g.VertexAttribDivisor(location, 1);
  };
  // The matrix leads the record: column 2 goes to location 5, read from 2 * sizeof(Vec4).
  for (GLuint column = 0; column < 4; ++column) perInstance(3 + column, column * sizeof(Vec4));
  perInstance(7, offsetof(DrawInstance, color));
  perInstance(8, offsetof(DrawInstance, emission));
  return it->second;
}

void MeshCache::drawInstanced(const Mesh& mesh, GLuint instances, std::size_t count) {
  const GpuMesh& m = upload(mesh);
  const Api& g = api();
  g.BindVertexArray(vertexArray(mesh, m, instances));
  g.DrawArraysInstanced(TRIANGLES, 0, m.vertexCount, static_cast<GLsizei>(count));
}

}  // namespace kl::gl
