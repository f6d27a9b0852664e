#pragma once

#include "engine/core/Resource.h"

#include <memory>
#include <string>

namespace kl {

/// A sound file (content kind "sound": a RIFF/WAVE file under content/sounds/). Only the header
/// is read here, for the clip's length, which is what decides how long a source plays; the
/// samples are the audio backend's business and it reads them from filePath().
class AudioClip : public Resource {
 public:
  static constexpr const char* kResourceKind = "sound";

  AudioClip() = default;
  /// A clip made in code (tests, generated sounds) that lasts `seconds`.
  explicit AudioClip(float seconds) : duration_(seconds) {}

  /// Reads a WAVE file's header. nullptr with `error` naming the file and the problem.
  static std::unique_ptr<AudioClip> loadWav(const std::string& file, std::string& error);

  float duration() const { return duration_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  int bitsPerSample() const { return bitsPerSample_; }
  /// Where the samples are on disk; empty for clips made in code.
  const std::string& filePath() const { return filePath_; }

 private:
  float duration_ = 0.f;
  int sampleRate_ = 0;
  int channels_ = 0;
  int bitsPerSample_ = 0;
  std::string filePath_;
};

}  // namespace kl
