#include "engine/platform/sdl/SdlMixerBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

namespace kl {

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("cannot open the sound device: ") + Mix_GetError();
    // SDL audio stays started, idle, until the process ends: stopping it waits for SDL's
    // device watcher (up to 0.1 s with ALSA), and that wait came before the first frame.
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend);
}

SdlMixerBackend::~SdlMixerBackend() {
  Mix_HaltChannel(-1);
  for (auto& [file, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::chunk(const AudioClip& clip) {
  auto it = chunks_.find(clip.filePath());
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(clip.filePath().c_str());
  // Reported once per file; the clip then plays as silence.
  if (!c) diagnostic("audio: cannot play '" + clip.filePath() + "': " + Mix_GetError());
  chunks_.emplace(clip.filePath(), c);
  return c;
}

int SdlMixerBackend::channelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
  return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

VoiceId SdlMixerBackend::play(const AudioClip& clip, float gain, bool loop) {
  if (clip.filePath().empty()) return 0;  // a clip made in code has no samples
  Mix_Chunk* c = chunk(clip);
  if (!c) return 0;
  const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return 0;  // every channel busy
  Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f));
  const VoiceId id = next_++;
  channelVoice_[static_cast<std::size_t>(channel)] = id;
  return id;
}

void SdlMixerBackend::setGain(VoiceId voice, float gain) {
  const int channel = channelOf(voice);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f));
}

void SdlMixerBackend::stop(VoiceId voice) {
  const int channel = channelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channelVoice_[static_cast<std::size_t>(channel)] = 0;
}

bool SdlMixerBackend::playing(VoiceId voice) const {
  const int channel = channelOf(voice);
  return channel >= 0 && Mix_Playing(channel);
}

}  // namespace kl
