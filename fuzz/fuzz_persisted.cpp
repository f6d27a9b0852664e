// The persisted-file reader on arbitrary bytes: the codec, then the persisted JSON reader into
// an asset shaped like the saved progress (star lists, records of records with flags, a
// reference). Whatever the bytes, nothing crashes; a file that decodes encodes back to the
// same bytes; a text that is accepted is written and read back to the same text; a refused
// text leaves the asset exactly as it was.
#include "engine/content/PersistedFile.h"
#include "engine/content/PersistedJson.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Reflection.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Skin {
  std::int32_t id = 0;
  bool isBought = false;
  void fields(kl::Fields& f) {
    f("id", id);
    f("isBought", isBought);
  }
};

struct Owned {
  std::int32_t id = 0;
  std::int32_t selectedSkinID = -1;
  std::vector<Skin> turretX;
  void fields(kl::Fields& f) {
    f("id", id);
    f("selectedSkinID", selectedSkinID);
    f("turretX", turretX);
  }
};

class Progress : public kl::DataAsset {
 public:
  std::vector<std::int32_t> worldLevels{0, 0, 0};
  std::vector<Owned> turretBought{Owned{}};
  float volume = -10.f;
  std::string name = "x";
  kl::Ref<Progress> other;
  void fields(kl::Fields& f) override {
    f("worldLevels", worldLevels);
    f("turretBought", turretBought);
    f("volume", volume);
    f("name", name);
    f("other", other);
  }
  std::string persistedProblem() const override {
    for (std::int32_t s : worldLevels)
      if (s < 0 || s > 3) return "a star count out of 0..3";
    return {};
  }
};

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text, error;
  if (!kl::decodePersistedFile(bytes, text, error)) {
    if (error.empty()) fault("a refused file without a reason");
    // The JSON reader sees the raw bytes too, so it is fuzzed without the wrapper's help.
    text.assign(bytes);
  } else if (kl::encodePersistedFile(text) != bytes) {
    fault("decoding then encoding changed the bytes");
  }
  Progress asset;
  const std::string before = kl::toPersistedJson(asset);
  if (kl::fromPersistedJson(asset, text, &error)) {
    const std::string saved = kl::toPersistedJson(asset);
    Progress again;
    if (!kl::fromPersistedJson(again, saved, &error) || kl::toPersistedJson(again) != saved)
      fault("an accepted text does not read back as written");
  } else if (kl::toPersistedJson(asset) != before) {
    fault("a refused text changed the asset");
  }
  return 0;
}
