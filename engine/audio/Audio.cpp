/*
 * Keeps one entry per voice the backend accepted. start() and stop() edit the list at once, and
 * endRender() drops finished voices and passes on changed gains.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace kl {

VoiceId Audio::start(AudioSource& source) {
  const AudioClip* clip = source.clip.get();
  if (!clip || (silent_ && !source.loop)) return 0;
  const float gain = silent_ ? 0.f : source.gain();
  const VoiceId voice = backend_->play(*clip, gain, source.loop);
  if (voice != 0) voices_.push_back({Ref<AudioSource>(source), voice, gain});
  return voice;
}

void Audio::stop(VoiceId voice) {
  backend_->stop(voice);
  std::erase_if(voices_, [voice](const Entry& e) { return e.voice == voice; });
}

void Audio::endRender(Scene&) {
  // No game code runs in here, so the list cannot change under the loop.
  std::size_t kept = 0;
  for (Entry& e : voices_) {
    // A source that was restarted carries another voice id, so its old entry is released here too.
    const AudioSource* s = e.source.get();
    if (!s || s->voice() != e.voice || !s->isPlaying()) {
      backend_->stop(e.voice);
      continue;
    }
    if (const float g = silent_ ? 0.f : s->gain(); g != e.gain) {
      e.gain = g;
      backend_->setGain(e.voice, g);
    }
    // Compacts in place: `kept` never passes the entry being visited, so nothing unread is
    // overwritten.
    voices_[kept++] = e;
  }
  voices_.resize(kept);
}

}  // namespace kl
