#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace kl {

/// The headless backend: plays nothing, but records every voice with its clip, gain and state,
/// so tests and headless runs can tell what was heard and how loud.
class SilentAudioBackend : public AudioBackend {
 public:
  struct Voice {
    VoiceId id = 0;
    const AudioClip* clip = nullptr;  // do not dereference after the clip's owner is gone
    std::string clipPath;
    bool loop = false;
    bool playing = true;
    float startGain = 0.f;
    float gain = 0.f;     // the latest gain
    int gainChanges = 0;  // setGain calls that changed the gain
  };

  /// Only the most recent `maxHistory` voices are kept (long headless runs).
  explicit SilentAudioBackend(std::size_t maxHistory = 4096) : maxHistory_(maxHistory) {}

  VoiceId play(const AudioClip& clip, float gain, bool loop) override;
  void setGain(VoiceId voice, float gain) override;
  void stop(VoiceId voice) override;

  /// Every recorded voice, oldest first.
  const std::deque<Voice>& voices() const { return voices_; }
  /// The voices still playing, oldest first.
  std::vector<const Voice*> playing() const;
  const Voice* find(VoiceId voice) const;

 private:
  Voice* findMutable(VoiceId voice);
  std::deque<Voice> voices_;
  std::size_t maxHistory_;
  VoiceId next_ = 1;
};

}  // namespace kl
