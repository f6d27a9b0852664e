#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace kl {

class AudioClip;
class AudioMixer;
class Methods;

/// Plays a clip through a mixer group. With playOnAwake (the default) it starts whenever it
/// starts running: when its object is created in a running scene (a sound template's copy) and
/// again each time it is re-enabled. It stops when disabled or removed.
///
/// Sound runs on the real clock: a source keeps playing, and its clip ends, while the game is
/// paused (time scale 0), as players expect of music and menu sounds. isPlaying() turns false
/// once the clip's length in unscaled seconds has passed since play() (never for a loop). The
/// sound is heard through the Audio module added to the engine; without one a source still
/// keeps time, so game code behaves the same headless.
class AudioSource : public Component {
 public:
  Ref<AudioClip> clip;
  Ref<AudioMixer> mixer;  // none: only `volume` applies
  std::string group;      // mixer group to play through; empty: the mixer's first group
  float volume = 1.f;     // linear, 0..1
  bool loop = false;
  bool playOnAwake = true;

  void fields(Fields& f) override;
  static void methods(Methods& m);

  /// Starts the clip from its beginning (restarting it if it plays). Does nothing, with a
  /// diagnostic, without a clip or while the source is not running.
  void play();
  void stop();
  bool isPlaying() const;
  /// Unscaled seconds since play(), 0 when not playing.
  double playTime() const;
  /// What the listener hears of this source: volume times the group's gain.
  float gain() const;
  /// The backend's voice, 0 when none (no Audio module, or not playing).
  VoiceId voice() const { return run_.voice; }

  void enabled() override;
  void disabled() override;

 private:
  // Playback state is never copied: a copy of a playing source starts silent.
  struct Playback {
    bool playing = false;
    double startedAt = 0.0;
    VoiceId voice = 0;
    int group = -1;
    Playback() = default;
    Playback(const Playback&) {}
    Playback& operator=(const Playback&) { return *this; }
  };
  Playback run_;
};

}  // namespace kl
