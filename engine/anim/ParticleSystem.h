#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstddef>
#include <span>
#include <vector>

namespace kl {

class Methods;

/// Emits and moves particles as plain data (position, velocity, colour, size, age) for the
/// renderer to draw; no drawing happens here.
///
/// A cycle lasts `duration` seconds: `burstCount` particles at its start, then `emissionRate`
/// per second. A looping system starts a new cycle when one ends; otherwise it stops emitting
/// and counts as playing until its last particle dies. Particles start at the object's origin
/// (within `shapeRadius`), fly in a random direction within `coneAngle` degrees of the object's
/// forward (+Z) at `startSpeed`, fall with `gravityModifier` times 9.81 m/s² along -Y of the
/// simulation space, and die after `startLifetime` seconds. Emission happens in update(), so a
/// start colour set right after the effect is copied (the heal effect's magenta) colours every
/// particle. With `worldSpace` the particles stay where they were emitted as the object moves;
/// otherwise they are in the object's local space and move with it.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    Color color;
    float size = 1.f;
    float age = 0.f;
    float lifetime = 1.f;
  };
  // A particle is kept in two parts: what a step reads and writes, and what only drawing reads.
  // A battle has thousands of systems and tens of thousands of particles, and a step streamed
  // every byte of each; apart, it streams the moving part alone.
  struct Motion {
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
  };
  struct Look {
    Color color;
    float size = 1.f;
  };
  /// The live particles in emission order, each put together from its two parts.
  class Particles {
   public:
    // Holds the arrays themselves, so it stays good when the view it came from is gone.
    class iterator {
     public:
      iterator(const Motion* motion, const Look* look) : motion_(motion), look_(look) {}
      Particle operator*() const { return join(*motion_, *look_); }
      iterator& operator++() {
        ++motion_;
        ++look_;
        return *this;
      }
      bool operator==(const iterator& o) const { return motion_ == o.motion_; }

     private:
      const Motion* motion_;
      const Look* look_;
    };
    Particles(std::span<const Motion> motion, std::span<const Look> look) : motion_(motion), look_(look) {}
    std::size_t size() const { return motion_.size(); }
    bool empty() const { return motion_.empty(); }
    Particle operator[](std::size_t i) const { return join(motion_[i], look_[i]); }
    iterator begin() const { return {motion_.data(), look_.data()}; }
    iterator end() const { return {motion_.data() + motion_.size(), look_.data() + look_.size()}; }

   private:
    static Particle join(const Motion& m, const Look& l) {
      return {m.position, m.velocity, l.color, l.size, m.age, m.lifetime};
    }
    std::span<const Motion> motion_;
    std::span<const Look> look_;
  };

  Color startColor;
  float startSize = 1.f;
  float startSpeed = 5.f;
  float startLifetime = 5.f;
  float emissionRate = 10.f;  // per second
  int burstCount = 0;         // at the start of every cycle
  float duration = 5.f;
  bool looping = true;
  bool playOnAwake = true;
  int maxParticles = 1000;
  float coneAngle = 25.f;
  float shapeRadius = 0.f;
  float gravityModifier = 0.f;
  bool worldSpace = false;
  bool unscaledTime = false;
  bool removeWhenDone = false;  // remove the object once the system has played out

  void fields(Fields& f) override;
  static void methods(Methods& m);

  /// Starts a new cycle (restarting one that runs); existing particles live on.
  void play();
  /// Stops emitting; isPlaying() turns false at once and the particles left die out.
  void stop();
  /// Removes every particle.
  void clear();
  bool isPlaying() const { return run_.playing; }
  bool isEmitting() const { return run_.emitting; }
  Particles particles() const { return {run_.motion, run_.look}; }
  /// The particles' parts side by side (index i of each is the same particle), for drawing.
  std::span<const Motion> motions() const { return run_.motion; }
  std::span<const Look> looks() const { return run_.look; }
  /// Emits `count` particles now (capped at maxParticles alive).
  void emit(int count);
  /// Simulates `seconds` (update() calls it with the frame time).
  void simulate(float seconds);

  void enabled() override;
  void update() override;

 private:
  struct Runtime {
    bool playing = false, emitting = false, burstDone = false, played = false, removed = false;
    float cycleTime = 0.f;
    int emittedInCycle = 0;  // by the emission rate, bursts not counted
    std::vector<Motion> motion;
    std::vector<Look> look;
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
  };
  Runtime run_;
};

}  // namespace kl
