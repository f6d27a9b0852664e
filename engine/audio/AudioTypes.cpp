/*
 * Makes audio available to content by entering the source component and mixer asset in the type
 * registry, and a WAVE loader under the clip's resource kind.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"

namespace kl {
namespace {
std::unique_ptr<Resource> loadSound(const std::string& file, std::string& error) {
  return AudioClip::loadWav(file, error);
}
}  // namespace

void registerAudioTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.component<AudioSource>("AudioSource");
  r.asset<AudioMixer>("AudioMixer");
  registerResourceLoader(AudioClip::kResourceKind, &loadSound);
}

}  // namespace kl
