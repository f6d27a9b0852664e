#pragma once

#include "engine/render/RenderBatcher.h"
#include "engine/render/gl/GlApi.h"

#include <unordered_map>

namespace kl {
struct Mesh;
}

namespace kl::gl {

/// The GPU copies of meshes (one vertex buffer and vertex array each, made on first use) and
/// the instanced draw of a batch from an instance buffer.
class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// Draws `count` instances of `mesh` whose DrawInstance records start at instance `first`
  /// of the bound ARRAY_BUFFER `instances`.
  void drawInstanced(const Mesh& mesh, GLuint instances, std::size_t first, std::size_t count);
  /// Puts `mesh` on the GPU now, so that its first draw does not.
  void prepare(const Mesh& mesh) { upload(mesh); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei vertexCount = 0;
  };
  const GpuMesh& upload(const Mesh& mesh);
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

}  // namespace kl::gl
