#pragma once

#include <cstdint>

namespace kl {

class AudioClip;

/// Names one playing sound in a backend. 0 is never handed out. Ids are not reused within a
/// run, so a call with the id of a sound that ended (whose SDL_mixer channel may already carry
/// another sound) is recognised and ignored.
using VoiceId = std::uint32_t;

/// Where sounds are really played: SDL_mixer on devices, silence (with a record) headless.
/// The engine's Audio module computes every gain itself from the mixer, so a backend only needs
/// what a channel-based library offers: start a clip on a free channel at a volume, change that
/// channel's volume, halt it. Gains are linear, 0 (silent) to 1 (as recorded) and may exceed 1
/// when a group boosts; a backend clamps to what it can play.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts `clip` (looping until stopped when `loop`); 0 when it cannot be played (no free
  /// channel, unreadable file), which the caller treats as a sound nobody hears.
  virtual VoiceId play(const AudioClip& clip, float gain, bool loop) = 0;
  virtual void setGain(VoiceId voice, float gain) = 0;
  /// Stops a voice; unknown or finished voices are ignored.
  virtual void stop(VoiceId voice) = 0;
};

}  // namespace kl
