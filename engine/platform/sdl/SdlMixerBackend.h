#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace kl {

/// The audio backend of devices: SDL_mixer channels. Clips are loaded from their WAVE files
/// on first play and kept for the run; each play takes a free channel and remembers which voice
/// holds it, so a call for a voice whose channel has since been given to another sound is
/// ignored. Gains above 1 are played at full volume.
class SdlMixerBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 32;

  /// Opens the sound device; nullptr with `error` when there is none (callers then play
  /// silently; SDL's audio subsystem is left started then, see open()).
  static std::unique_ptr<SdlMixerBackend> open(std::string& error);
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  VoiceId play(const AudioClip& clip, float gain, bool loop) override;
  void setGain(VoiceId voice, float gain) override;
  void stop(VoiceId voice) override;
  /// Whether the voice's channel is still playing it.
  bool playing(VoiceId voice) const;

 private:
  SdlMixerBackend() = default;
  Mix_Chunk* chunk(const AudioClip& clip);
  int channelOf(VoiceId voice) const;

  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by file; nullptr: could not be read
  std::vector<VoiceId> channelVoice_ = std::vector<VoiceId>(kChannels, 0);
  VoiceId next_ = 1;
};

}  // namespace kl
