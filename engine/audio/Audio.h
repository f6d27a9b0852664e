#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kl {

class AudioSource;

/// The engine's audio module: starts and stops voices for audio sources and, once per frame
/// after all game code ran, gives every playing voice the gain its source and mixer group call
/// for, so a mixer parameter set anywhere in the frame is heard from that frame on. Voices whose
/// source stopped, ended or was removed are released to the backend at the same point.
class Audio : public EngineModule {
 public:
  explicit Audio(AudioBackend& backend) : backend_(&backend) {}
  AudioBackend& backend() const { return *backend_; }

  /// Called by AudioSource::play: starts the source's clip at its current gain.
  VoiceId start(AudioSource& source);
  /// Called by AudioSource::stop.
  void stop(VoiceId voice);
  std::size_t voiceCount() const { return voices_.size(); }
  /// Silent: sounds that play once are not started and loops start and stay at gain 0, so a
  /// battle replayed as fast as it goes is not heard; off again, the loops get their gain.
  void setSilent(bool on) { silent_ = on; }

  void endRender(Scene&) override;

 private:
  struct Entry {
    Ref<AudioSource> source;
    VoiceId voice;
    float gain;
  };
  AudioBackend* backend_;
  std::vector<Entry> voices_;
  bool silent_ = false;
};

}  // namespace kl
