/*
 * Keeps a bounded history of voices instead of making sound: play() appends a record, which
 * setGain(), stop() and find() reach by searching for its id. Ids rise by one and records leave
 * from the front, so the deque stays sorted.
 */
#include "engine/audio/SilentAudioBackend.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace kl {

VoiceId SilentAudioBackend::play(const AudioClip& clip, float gain, bool loop) {
  Voice v;
  v.id = next_++;
  v.clip = &clip;
  v.clipPath = clip.path().empty() ? clip.filePath() : clip.path();
  v.loop = loop;
  v.startGain = v.gain = gain;
  voices_.push_back(std::move(v));
  while (voices_.size() > maxHistory_) voices_.pop_front();
  return voices_.back().id;
}

void SilentAudioBackend::setGain(VoiceId voice, float gain) {
  // A voice already dropped from the history is ignored, and repeating the same gain does not
  // count as a change.
  if (Voice* v = findMutable(voice); v && v->playing && v->gain != gain) {
    v->gain = gain;
    ++v->gainChanges;
  }
}

void SilentAudioBackend::stop(VoiceId voice) {
  if (Voice* v = findMutable(voice)) v->playing = false;
}

std::vector<const SilentAudioBackend::Voice*> SilentAudioBackend::playing() const {
  std::vector<const Voice*> out;
  for (const Voice& v : voices_)
    if (v.playing) out.push_back(&v);
  return out;
}

const SilentAudioBackend::Voice* SilentAudioBackend::find(VoiceId voice) const {
  return const_cast<SilentAudioBackend*>(this)->findMutable(voice);
}

SilentAudioBackend::Voice* SilentAudioBackend::findMutable(VoiceId voice) {
  // Ids grow with the position in the history, so it is sorted by id.
  auto it =
      std::lower_bound(voices_.begin(), voices_.end(), voice, [](const Voice& v, VoiceId id) { return v.id < id; });
  // The search stops at the first id not below the wanted one: asking for a dropped 3 may land on
  // 4.
  if (it != voices_.end() && it->id == voice) return &*it;
  return nullptr;
}

}  // namespace kl
