#pragma once

namespace kl {

/// Registers AudioSource, AudioMixer and the "sound" resource kind (WAVE files) for content.
void registerAudioTypes();

}  // namespace kl
