#include "engine/render/RenderBatcher.h"

#include <algorithm>

namespace kl {

void RenderBatcher::clear() {
  keys_.clear();
  opaquePending_.clear();
  transparentPending_.clear();
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
}

std::uint32_t RenderBatcher::keyIndex(const BatchKey& key) {
  // A frame has a handful of distinct keys (meshes x material kinds), so a linear search
  // beats hashing; the last key found is checked first because renderers come in runs.
  if (lastKey_ < keys_.size() && keys_[lastKey_] == key) return lastKey_;
  for (std::uint32_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return lastKey_ = i;
  keys_.push_back(key);
  return lastKey_ = static_cast<std::uint32_t>(keys_.size() - 1);
}

void RenderBatcher::add(const BatchKey& key, const DrawInstance& instance, float depth) {
  (key.transparent ? transparentPending_ : opaquePending_).push_back({keyIndex(key), depth, instance});
}

void RenderBatcher::build() {
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  instances_.reserve(opaquePending_.size() + transparentPending_.size());

  // Opaque: a counting sort by key keeps each key's instances in the order they came.
  counts_.assign(keys_.size(), 0);
  for (const Pending& p : opaquePending_) ++counts_[p.key];
  starts_.assign(keys_.size(), 0);
  std::size_t at = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    starts_[k] = at;
    if (counts_[k]) opaque_.push_back({keys_[k], at, counts_[k]});
    at += counts_[k];
  }
  instances_.resize(at);
  for (const Pending& p : opaquePending_) instances_[starts_[p.key]++] = p.instance;

  // Transparent: far to near, runs of equal keys merged.
  std::stable_sort(transparentPending_.begin(), transparentPending_.end(),
                   [](const Pending& a, const Pending& b) { return a.depth > b.depth; });
  for (const Pending& p : transparentPending_) {
    if (transparent_.empty() || !(transparent_.back().key == keys_[p.key]))
      transparent_.push_back({keys_[p.key], instances_.size(), 0});
    ++transparent_.back().count;
    instances_.push_back(p.instance);
  }
}

}  // namespace kl
