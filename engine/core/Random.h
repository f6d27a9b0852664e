#pragma once

#include <cstdint>

namespace kl {

/// The game's seedable random source (xoshiro256**), identical on every platform for the same
/// seed, so a scripted run with --seed replays exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) { setSeed(seed); }
  void setSeed(std::uint64_t seed);

  /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  /// Float in [min, max] (either order).
  float range(float min, float max);
  std::uint64_t next();
  /// The generator's state words, for state hashes of a run.
  const std::uint64_t* state() const { return s_; }
  static constexpr int kStateWords = 4;
  void setState(const std::uint64_t (&words)[kStateWords]) {
    for (int i = 0; i < kStateWords; ++i) s_[i] = words[i];
  }

 private:
  std::uint64_t s_[4];
};

}  // namespace kl
