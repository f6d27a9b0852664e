#include "game/profile/PersistableSO.h"

#include "engine/content/PersistedFile.h"
#include "engine/content/PersistedJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/platform/DataDirectory.h"
#include "game/common/Services.h"

void PersistableSO::fields(kl::Fields& f) {
  f("persisterName", persisterName);
  f("objectsToPersist", objectsToPersist);
}

void PersistableSO::methods(kl::Methods& m) {
  m("Save", &PersistableSO::Save);
  m("QuitGame", &PersistableSO::QuitGame);
  m("DeleteAll", &PersistableSO::DeleteAll);
}

std::string PersistableSO::fileName(std::size_t i) const { return persisterName + "_" + std::to_string(i) + ".pso"; }

kl::DataDirectory* PersistableSO::directory() { return game::dataDirectory(*this); }

void PersistableSO::Load() {
  kl::DataDirectory* dir = directory();
  if (!dir) return;
  for (std::size_t i = 0; i < objectsToPersist.size(); ++i) {
    kl::DataAsset* asset = objectsToPersist[i].get();
    const std::string name = fileName(i);
    if (!asset || !dir->exists(name)) continue;  // no file yet: the asset keeps its values
    std::string bytes, text, error;
    if (!dir->read(name, bytes, error, kMaxFileBytes) || !kl::decodePersistedFile(bytes, text, error) ||
        !kl::fromPersistedJson(*asset, text, &error))
      keepDamaged(*dir, name, *asset, error);
  }
}

void PersistableSO::Save() {
  kl::DataDirectory* dir = directory();
  if (!dir) return;
  for (std::size_t i = 0; i < objectsToPersist.size(); ++i) {
    kl::DataAsset* asset = objectsToPersist[i].get();
    if (!asset) continue;
    const std::string name = fileName(i);
    const std::string bytes = kl::encodePersistedFile(kl::toPersistedJson(*asset));
    // Most saves (every scene change) write what is already there: skip those writes.
    std::string onDisk, error;
    const bool same = dir->exists(name) && dir->read(name, onDisk, error, kMaxFileBytes) && onDisk == bytes;
    if (!same && !dir->write(name, bytes, error)) {
      kl::diagnostic("persister " + persisterName + ": " + asset->path() + " was not saved: " + error);
      continue;
    }
    kl::log(std::to_string(i));
  }
}

void PersistableSO::QuitGame() {
  Save();
  engine().requestQuit();
}

void PersistableSO::DeleteAll() {
  kl::DataDirectory* dir = directory();
  if (!dir) return;
  for (std::size_t i = 0; i < objectsToPersist.size(); ++i) {
    std::string error;
    const std::string name = fileName(i);
    if (dir->exists(name) && !dir->remove(name, error)) kl::diagnostic("persister " + persisterName + ": " + error);
  }
}

void PersistableSO::keepDamaged(kl::DataDirectory& dir, const std::string& name, const kl::DataAsset& asset,
                                const std::string& why) {
  std::string aside, error;
  for (int n = 1; n < 1000; ++n) {
    aside = name + ".damaged-" + std::to_string(n);
    if (!dir.exists(aside)) break;
  }
  const bool kept = dir.rename(name, aside, error);
  kl::diagnostic("persister " + persisterName + ": " + dir.path(name) + " is damaged (" + why + "); " + asset.path() +
                 " keeps its values" +
                 (kept ? ", the file was kept as " + aside : ", and the file could not be kept aside: " + error));
}

namespace {

// "Progress: assets/world0.json, assets/turretBought.json"
std::string describe(const PersistableSO& p) {
  std::string s = "\"" + p.persisterName + "\" [";
  for (std::size_t i = 0; i < p.objectsToPersist.size(); ++i) {
    const kl::DataAsset* a = p.objectsToPersist[i].get();
    s += (i ? ", " : "") + (a ? a->path() : std::string("null"));
  }
  return s + "]";
}

bool same(const PersistableSO& a, const PersistableSO& b) {
  if (a.persisterName != b.persisterName || a.objectsToPersist.size() != b.objectsToPersist.size()) return false;
  for (std::size_t i = 0; i < a.objectsToPersist.size(); ++i)
    if (a.objectsToPersist[i].get() != b.objectsToPersist[i].get()) return false;
  return true;
}

}  // namespace

void PersistableSO::checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes,
                                   kl::ContentErrors& errors) {
  const PersistableSO* first = nullptr;
  std::string firstPath;
  for (const auto& [path, scene] : scenes) {
    const std::vector<PersistableSO*> found = scene->findAll<PersistableSO>(true);
    if (found.size() != 1) {
      errors.add(path, "",
                 "a scene of the build list carries exactly one PersistableSO (found " + std::to_string(found.size()) +
                     "), or its progress is not kept");
      continue;
    }
    if (!first) {
      first = found[0];
      firstPath = path;
    } else if (!same(*first, *found[0])) {
      errors.add(path, "",
                 "its persister " + describe(*found[0]) + " differs from " + describe(*first) + " in " + firstPath +
                     ": every scene must read and write the same files");
    }
  }
}
