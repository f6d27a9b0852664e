#pragma once

#include "engine/content/ContentDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kl {
class DataDirectory;
}

/// The persister: keeps data assets (star counts, skin ownership) across runs, one file per
/// listed asset in the data directory, named "<persisterName>_<position>.pso". Loads every
/// listed asset when enabled and saves them on focus loss and when disabled (scene change,
/// quit), so the leaving scene's persister writes before the entering scene's reads. It knows
/// nothing of the assets' meaning.
///
/// A file that cannot be used (any byte layout but the persisted-file codec's, JSON that does
/// not parse or does not fit the asset) leaves its asset as it is, is kept aside as
/// "<name>.damaged-<n>" with one diagnostic, and costs no other asset anything. A file that
/// cannot be written is one diagnostic; the other assets are still written.
class PersistableSO : public kl::Component {
 public:
  std::string persisterName;
  std::vector<kl::Ref<kl::DataAsset>> objectsToPersist;

  /// Saved files are small (the whole campaign is well under a kilobyte); a larger one is damaged.
  static constexpr std::size_t kMaxFileBytes = 1u << 20;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);

  void enabled() override { Load(); }
  void focusLost() override { Save(); }
  void disabled() override { Save(); }

  /// Writes every listed asset to its file and logs each saved position ("0", "1", ...).
  void Save();
  /// Save(), then asks the platform to quit.
  void QuitGame();
  /// Deletes the file of every listed asset; the assets keep their values in memory.
  void DeleteAll();
  /// Reads every listed asset that has a file back from it.
  void Load();

  /// Content rule: every scene of the build list carries exactly one persister, and all carry
  /// the same name and list, so every scene reads and writes the same files.
  static void checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes, kl::ContentErrors& errors);

  /// The file name of list position `i`.
  std::string fileName(std::size_t i) const;

 private:
  kl::DataDirectory* directory();
  void keepDamaged(kl::DataDirectory& dir, const std::string& name, const kl::DataAsset& asset, const std::string& why);
};
