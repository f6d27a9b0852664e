#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kl {

struct Mesh;

/// What one instance of a batch carries to the GPU: its world matrix, colour and glow, and
/// whether shadows fall on it. 24 floats, laid out as the instanced vertex attributes.
struct DrawInstance {
  Mat4 model{1.f};
  Vec4 color{1.f};
  Vec3 emission{0.f};
  float receiveShadows = 1.f;
};

/// What must be equal for instances to share one draw call.
struct BatchKey {
  const Mesh* mesh = nullptr;
  const void* texture = nullptr;  // nullptr: untextured
  bool transparent = false;
  bool operator==(const BatchKey&) const = default;
};

/// Groups the instances of a frame into draw calls. Opaque instances with equal keys become
/// one batch each (in the order the keys first appeared), so the number of draw calls depends
/// on how many kinds of thing are visible, not on how many there are. Transparent instances
/// are sorted far to near (they must be blended in that order) and only neighbours with equal
/// keys share a batch.
class RenderBatcher {
 public:
  struct Batch {
    BatchKey key;
    std::size_t first = 0;  // index into instances()
    std::size_t count = 0;
  };

  void clear();
  /// Queues an instance; `depth` (distance along the view) orders transparent instances.
  void add(const BatchKey& key, const DrawInstance& instance, float depth = 0.f);
  /// Builds the batches; instances() is then ordered batch by batch.
  void build();

  const std::vector<DrawInstance>& instances() const { return instances_; }
  const std::vector<Batch>& opaque() const { return opaque_; }
  const std::vector<Batch>& transparent() const { return transparent_; }

 private:
  struct Pending {
    std::uint32_t key;
    float depth;
    DrawInstance instance;
  };
  std::uint32_t keyIndex(const BatchKey& key);

  std::vector<BatchKey> keys_;
  std::vector<Pending> opaquePending_, transparentPending_;
  std::vector<std::size_t> counts_, starts_;
  std::uint32_t lastKey_ = 0;
  std::vector<DrawInstance> instances_;
  std::vector<Batch> opaque_, transparent_;
};

}  // namespace kl
