#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace kl {
namespace {

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// A WAVE file is "RIFF" <size> "WAVE" followed by chunks (<id> <size> <bytes>, padded to an even
// size). "fmt " gives the byte rate, "data" holds the samples; other chunks (LIST, fact, ...) may
// come before either and are skipped. Length = data bytes / byte rate. A data size larger than
// what the file holds (a recorder that died, or a streamed header with 0xFFFFFFFF) is cut to what
// is really there.
std::unique_ptr<AudioClip> AudioClip::loadWav(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "sound " + file + ": cannot open the file";
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  const std::uint64_t fileSize = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = "sound " + file + ": not a WAVE file (no RIFF/WAVE header)";
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>();
  std::uint32_t byteRate = 0;
  bool haveFormat = false;
  std::uint64_t pos = 12;
  while (pos + 8 <= fileSize) {
    unsigned char head[8];
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    const std::uint32_t size = le32(head + 4);
    pos += 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
        error = "sound " + file + ": the format chunk is too short";
        return nullptr;
      }
      clip->channels_ = le16(fmt + 2);
      clip->sampleRate_ = static_cast<int>(le32(fmt + 4));
      byteRate = le32(fmt + 8);
      clip->bitsPerSample_ = le16(fmt + 14);
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) {
        error = "sound " + file + ": the data chunk comes before the format chunk";
        return nullptr;
      }
      if (byteRate == 0 || clip->channels_ == 0) {
        error = "sound " + file + ": the format chunk gives no byte rate or no channels";
        return nullptr;
      }
      const std::uint64_t bytes = std::min<std::uint64_t>(size, fileSize - pos);
      clip->duration_ = static_cast<float>(static_cast<double>(bytes) / byteRate);
      clip->filePath_ = file;
      return clip;
    }
    pos += size + (size & 1u);
  }
  error = "sound " + file + (haveFormat ? ": no data chunk" : ": no format chunk") + " (truncated or not a sound)";
  return nullptr;
}

}  // namespace kl
