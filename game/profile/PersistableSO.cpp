/*
 * Copies the listed assets to and from one file each, pairing asset and file by list position
 * alone. Load and Save treat the entries one by one, so a failure at one position is reported and
 * the loop goes on. A file that Load cannot use is renamed by keepDamaged, because the next Save
 * would otherwise write over it. checkBuildList stands apart from this run-time path: it walks the
 * fields of a scene's components to find the progress assets they reach, then compares the
 * persisters across scenes.
 */
#include "game/profile/PersistableSO.h"

#include "engine/content/PersistedFile.h"
#include "engine/content/PersistedJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/platform/DataDirectory.h"
#include "game/common/Services.h"
#include "game/profile/Worlds.h"
#include "game/turrets/TurretBought.h"
#include "game/turrets/TurretPrefabs.h"

#include <algorithm>
#include <set>

void PersistableSO::fields(kl::Fields& f) {
  f("persisterName", persisterName);
  f("objectsToPersist", objectsToPersist);
}

void PersistableSO::methods(kl::Methods& m) {
  m("Save", &PersistableSO::Save);
  m("QuitGame", &PersistableSO::QuitGame);
  m("DeleteAll", &PersistableSO::DeleteAll);
}

// With persisterName "Progress", position 1 gives "Progress_1.pso". The position is part of the
// name, so reordering objectsToPersist or inserting into its middle pairs assets with files
// written for others.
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
    // The steps run in this order and stop at the first failure, so `error` tells which one it
    // was: reading within kMaxFileBytes, decoding the bytes, or fitting the JSON to the asset.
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
    // A null entry is passed over but keeps its number: the list [A, null, B] uses positions 0 and
    // 2.
    if (!asset) continue;
    const std::string name = fileName(i);
    const std::string bytes = kl::encodePersistedFile(kl::toPersistedJson(*asset));
    // Most saves (every scene change) write what is already there: skip those writes.
    std::string onDisk, error;
    // A file that cannot be read back counts as different, so the write is still tried.
    const bool same = dir->exists(name) && dir->read(name, onDisk, error, kMaxFileBytes) && onDisk == bytes;
    if (!same && !dir->write(name, bytes, error)) {
      kl::diagnostic("persister " + persisterName + ": " + asset->path() + " was not saved: " + error);
      continue;
    }
    kl::log(std::to_string(i));
  }
}

// Saves before asking to quit, so the progress is written while the game is still running
// normally.
void PersistableSO::QuitGame() {
  Save();
  engine().requestQuit();
}

void PersistableSO::DeleteAll() {
  kl::DataDirectory* dir = directory();
  if (!dir) return;
  // Goes by position and not by asset, so the file of a null entry is removed too. A missing file
  // is no error, and a failed removal does not stop the loop.
  for (std::size_t i = 0; i < objectsToPersist.size(); ++i) {
    std::string error;
    const std::string name = fileName(i);
    if (dir->exists(name) && !dir->remove(name, error)) kl::diagnostic("persister " + persisterName + ": " + error);
  }
}

void PersistableSO::keepDamaged(kl::DataDirectory& dir, const std::string& name, const kl::DataAsset& asset,
                                const std::string& why) {
  std::string aside, error;
  // Takes the first free number so that earlier damaged copies survive: if ".damaged-1" exists,
  // this file becomes ".damaged-2".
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
  // The name comes out in quotes and the paths in brackets, with a null entry written as null so
  // that positions can still be compared by eye.
  std::string s = "\"" + p.persisterName + "\" [";
  for (std::size_t i = 0; i < p.objectsToPersist.size(); ++i) {
    const kl::DataAsset* a = p.objectsToPersist[i].get();
    s += (i ? ", " : "") + (a ? a->path() : std::string("null"));
  }
  return s + "]";
}

// Compares the asset objects themselves, in order. Order matters because the position names the
// file: with [A, B] in one scene and [B, A] in another, each asset would be read from the other's
// file.
bool same(const PersistableSO& a, const PersistableSO& b) {
  if (a.persisterName != b.persisterName || a.objectsToPersist.size() != b.objectsToPersist.size()) return false;
  for (std::size_t i = 0; i < a.objectsToPersist.size(); ++i)
    if (a.objectsToPersist[i].get() != b.objectsToPersist[i].get()) return false;
  return true;
}

// The progress assets a scene's components reach: every World of a Worlds list they refer to and
// the ownership asset of a catalogue they refer to (or the ownership asset itself).
void collectProgress(kl::Object* o, std::set<const kl::DataAsset*>& out) {
  // A null object fails each of these casts, so an empty reference adds nothing.
  if (auto* w = dynamic_cast<Worlds*>(o))
    for (const auto& r : w->worldsArray)
      if (r.get()) out.insert(r.get());
  if (auto* w = dynamic_cast<World*>(o)) out.insert(w);
  if (auto* c = dynamic_cast<TurretPrefabs*>(o))
    if (c->turretB.get()) out.insert(c->turretB.get());
  if (auto* b = dynamic_cast<TurretBought*>(o)) out.insert(b);
}

// Recurses through a field's type until it meets asset references: arrays element by element,
// records through a visitor that hands each member back here. An array of records holding a Worlds
// reference is thus followed as Array, Record, Ref. Other kinds of field are ignored, and the
// fields of a reached asset are not walked; collectProgress picks out what matters there.
void collectFrom(void* value, const kl::FieldType& t, std::set<const kl::DataAsset*>& out) {
  if (t.kind == kl::FieldKind::Ref && t.refKind == kl::RefKind::Asset) {
    collectProgress(t.getRef(value), out);
  } else if (t.kind == kl::FieldKind::Array) {
    for (std::size_t i = 0; i < t.size(value); ++i) collectFrom(t.at(value, i), *t.element, out);
  } else if (t.kind == kl::FieldKind::Record) {
    struct Visitor : kl::Fields {
      std::set<const kl::DataAsset*>& out;
      explicit Visitor(std::set<const kl::DataAsset*>& o) : out(o) {}
      void field(const char*, void* v, const kl::FieldType& type) override { collectFrom(v, type, out); }
    } visitor(out);
    t.visit(value, visitor);
  }
}

// The result is a set, so an asset that several components reach is reported at most once per
// scene.
std::set<const kl::DataAsset*> progressReachedFrom(const kl::Scene& scene) {
  std::set<const kl::DataAsset*> out;
  for (kl::Component* c : scene.findAll<kl::Component>(true))
    kl::forEachField(*c, [&](const char*, void* v, const kl::FieldType& type) { collectFrom(v, type, out); });
  return out;
}

}  // namespace

void PersistableSO::checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes,
                                   kl::ContentErrors& errors) {
  // The first scene with exactly one persister becomes the reference for the later ones. If scene
  // 1 has none, it is reported and skipped, scene 2 becomes the reference and scene 3 is compared
  // with scene 2.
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
    // Progress the scene's components use but the persister does not keep would be lost.
    for (const kl::DataAsset* a : progressReachedFrom(*scene)) {
      const auto& list = found[0]->objectsToPersist;
      if (std::none_of(list.begin(), list.end(), [&](const kl::Ref<kl::DataAsset>& r) { return r.get() == a; }))
        errors.add(path, "", "its persister does not keep " + a->path() + ", which the scene uses");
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
