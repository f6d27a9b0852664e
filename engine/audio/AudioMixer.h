#pragma once

#include "engine/core/DataAsset.h"

#include <string>
#include <string_view>
#include <vector>

namespace kl {

/// The mixer: a tree of groups, each with a volume in decibels, and named float parameters that
/// each drive one group's volume ("SfxParam" -> the sound-effects group). Sources name the group
/// they play through; what they hear is their own volume times the group's gain.
///
/// Gain of a group: the volumes along the chain from the group up to its root are added; the
/// gain is 10^(sum / 20). -80 dB is silence: a group at -80 or below silences itself and every
/// group under it whatever the others add, and a sum at -80 or below is silence too.
///
/// The mixer is a data asset, so it is shared by every scene of a run and a parameter set in
/// one scene (the player's music volume) still holds in the next.
class AudioMixer : public DataAsset {
 public:
  static constexpr float kSilenceDb = -80.f;

  struct Group {
    std::string name;
    std::string parent;  // another group's name; empty for a root
    float volume = 0.f;  // dB
    void fields(Fields& f);
  };
  struct Parameter {
    std::string name;
    std::string group;  // the group whose volume this parameter is
    void fields(Fields& f);
  };

  std::vector<Group> groups;  // the first one is where sources without a group play
  std::vector<Parameter> parameters;

  void fields(Fields& f) override;
  /// Resolves the names and reports (diagnostic) unknown parents, cycles and parameters that
  /// name no group. Called by the loader; call it again after editing groups in code.
  void loaded() override;
  /// Authoring problems found by loaded(), for the content check.
  const std::vector<std::string>& problems() const { return problems_; }

  /// Sets an exposed parameter in dB; false (and nothing changes) for an unknown name or a
  /// value that is not a number.
  bool setFloat(std::string_view parameter, float dB);
  /// Reads an exposed parameter in dB; false for an unknown name.
  bool getFloat(std::string_view parameter, float& dB) const;

  /// Position of a group by name, or -1.
  int findGroup(std::string_view name) const;
  /// Summed dB of a group's chain (see the class note; -80 when silenced).
  float chainDb(int group) const;
  /// Linear gain of a group (0 for silence or an unknown group index).
  float gain(int group) const;

  /// 10^(dB/20), 0 at -80 dB or below.
  static float dbToGain(float dB);

 private:
  void resolve() const;
  mutable bool resolved_ = false;
  mutable std::vector<int> parentOf_;  // -1 for roots
  mutable std::vector<int> groupOf_;   // per parameter, -1 when it names no group
  std::vector<std::string> problems_;
};

}  // namespace kl
