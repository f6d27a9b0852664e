#pragma once

#include "engine/core/Object.h"

#include <string>

namespace kl {

class Fields;

/// Editor-authored data shared by every scene of a run (Worlds, TurretPrefabs, ...). Loaded once
/// into the asset database the first time content refers to it; lives until the process ends.
class DataAsset : public Object {
 public:
  ~DataAsset() override = default;
  /// Authored fields in declaration order.
  virtual void fields(Fields&) {}
  /// Called once after the authored values were read.
  virtual void loaded() {}
  /// Empty when the current values are usable, else why not. Checked after values are read
  /// back from a saved file (an out-of-range value there means the file is damaged).
  virtual std::string persistedProblem() const { return {}; }
  /// File path under the content root ("assets/worlds.json"), empty for assets made in code.
  const std::string& path() const { return path_; }
  const std::string& typeName() const { return typeName_; }

 private:
  friend class ContentDatabase;
  std::string path_;
  std::string typeName_;
};

}  // namespace kl
