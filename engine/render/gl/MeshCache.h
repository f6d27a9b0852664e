#pragma once

#include "engine/render/RenderBatcher.h"
#include "engine/render/gl/GlApi.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace kl {
struct Mesh;
}

namespace kl::gl {

/// The GPU copies of meshes (one vertex buffer each, made on first use) and the instanced draw
/// of a batch from an instance buffer.
///
/// Each pair of mesh and instance buffer has a vertex array of its own whose attributes are set
/// once, at offset 0: a batch's records are uploaded to the start of its buffer. Pointing one
/// array's instance attributes at each batch's records instead (GL 3.3 and ES 3.0 have no
/// base-instance draws) made Mesa count the array as changing after a few frames and lay its
/// attributes out anew, and llvmpipe then compiled every vertex shader again: 80-100 ms at the
/// third frame of every start.
class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// Draws `count` instances of `mesh` whose DrawInstance records fill the start of the
  /// buffer `instances`.
  void drawInstanced(const Mesh& mesh, GLuint instances, std::size_t count);
  /// Puts `mesh` on the GPU now, so that its first draw does not.
  void prepare(const Mesh& mesh) { upload(mesh); }

 private:
  struct GpuMesh {
    GLuint vbo = 0;
    GLsizei vertexCount = 0;
  };
  const GpuMesh& upload(const Mesh& mesh);
  GLuint vertexArray(const Mesh& mesh, const GpuMesh& m, GLuint instances);
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::map<std::pair<const Mesh*, GLuint>, GLuint> vertexArrays_;
};

}  // namespace kl::gl
