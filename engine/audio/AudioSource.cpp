/*
 * Tracks playback by the clock rather than by asking the backend, so a source counts as playing
 * even when no voice was started for it. play() resets, validates, picks the mixer group and then
 * asks the audio module for a voice. The module calls back into gain() and isPlaying().
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"

#include <algorithm>

namespace kl {

void AudioSource::fields(Fields& f) {
  f("clip", clip);
  f("mixer", mixer);
  f("group", group);
  f("volume", volume);
  f("loop", loop);
  f("playOnAwake", playOnAwake);
}

void AudioSource::methods(Methods& m) {
  m("Play", &AudioSource::play);
  m("Stop", &AudioSource::stop);
}

void AudioSource::play() {
  // Comes before the checks, so a refused play also ends the previous sound.
  stop();
  if (!isActiveAndEnabled()) {
    diagnostic("audio source on " + gameObject().path() + " cannot play while it is disabled");
    return;
  }
  if (!clip) {
    diagnostic("audio source on " + gameObject().path() + " has no clip to play");
    return;
  }
  // Has to be settled before start(), which reads gain() and through it this index.
  run_.group = -1;
  if (const AudioMixer* m = mixer.get(); m && !m->groups.empty()) {
    run_.group = group.empty() ? 0 : m->findGroup(group);
    if (run_.group < 0) {
      diagnostic("audio source on " + gameObject().path() + ": mixer " + m->path() + " has no group \"" + group +
                 "\"; playing through \"" + m->groups[0].name + "\"");
      run_.group = 0;
    }
  }
  run_.playing = true;
  // Unscaled time, so the time scale does not stretch a clip's length.
  run_.startedAt = time().unscaledTime;
  if (Audio* audio = engine().module<Audio>()) run_.voice = audio->start(*this);
}

void AudioSource::stop() {
  if (run_.voice != 0)
    if (Audio* audio = engine().module<Audio>()) audio->stop(run_.voice);
  run_.playing = false;
  run_.voice = 0;
}

// `run_.playing` stays set after a clip ends; the elapsed time decides. A loop plays until stop().
bool AudioSource::isPlaying() const {
  if (!run_.playing) return false;
  const AudioClip* c = clip.get();
  return c && (loop || playTime() < c->duration());
}

double AudioSource::playTime() const { return run_.playing ? time().unscaledTime - run_.startedAt : 0.0; }

float AudioSource::gain() const {
  // Only the source's own volume is limited to 1; a boosting group can still lift the result above
  // it.
  float g = std::clamp(volume, 0.f, 1.f);
  if (const AudioMixer* m = mixer.get(); m && run_.group >= 0) g *= m->gain(run_.group);
  return g;
}

void AudioSource::enabled() {
  if (playOnAwake) play();
}

void AudioSource::disabled() { stop(); }

}  // namespace kl
