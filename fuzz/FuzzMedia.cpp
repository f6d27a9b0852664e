// Fuzzes the sprite reader (image files) and the sound reader (WAVE headers): each input is read
// as both.
#include "engine/audio/AudioClip.h"
#include "engine/ui/Sprite.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = kl::fuzz::writeInput(data, size, ".bin");
  std::string error;
  if (auto sprite = kl::Sprite::load(file, error)) (void)sprite->pixels().size();
  if (auto clip = kl::AudioClip::loadWav(file, error)) (void)clip->duration();
  return 0;
}
