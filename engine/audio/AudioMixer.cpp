/*
 * Turns group and parameter names into index tables and computes gains by walking from a group up
 * to its root. The tables are built lazily by resolve(), which the setters, getters and gain
 * queries call first. Volumes are not cached, so a parameter change shows in the next gain query
 * without a rebuild.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <cmath>

namespace kl {

void AudioMixer::Group::fields(Fields& f) {
  f("name", name);
  f("parent", parent);
  f("volume", volume);
}

void AudioMixer::Parameter::fields(Fields& f) {
  f("name", name);
  f("group", group);
}

void AudioMixer::fields(Fields& f) {
  f("groups", groups);
  f("parameters", parameters);
}

void AudioMixer::loaded() {
  // Forces a rebuild: resolve() by itself notices only changed list sizes, not a renamed group or
  // a new parent name.
  resolved_ = false;
  resolve();
  problems_.clear();
  const std::string where = "audio mixer " + (path().empty() ? std::string("(made in code)") : path());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // A parent that exists by name but has no link was cut by resolve(), so a cycle is reported
    // once, on the group that lost its link.
    if (!groups[i].parent.empty() && findGroup(groups[i].parent) < 0)
      problems_.push_back(where + ": group \"" + groups[i].name + "\" names an unknown parent \"" + groups[i].parent +
                          "\"");
    else if (!groups[i].parent.empty() && parentOf_[i] < 0)
      problems_.push_back(where + ": group \"" + groups[i].name + "\" is its own ancestor");
  }
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (groupOf_[i] < 0)
      problems_.push_back(where + ": parameter \"" + parameters[i].name + "\" names an unknown group \"" +
                          parameters[i].group + "\"");
  for (const std::string& p : problems_) diagnostic(p);
}

void AudioMixer::resolve() const {
  if (resolved_ && parentOf_.size() == groups.size() && groupOf_.size() == parameters.size()) return;
  resolved_ = true;
  parentOf_.assign(groups.size(), -1);
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (!groups[i].parent.empty()) parentOf_[i] = findGroup(groups[i].parent);
  // A cycle would make chains endless: the first group found on a cycle loses its parent link,
  // which opens that cycle (groups merely hanging under it keep theirs).
  for (std::size_t i = 0; i < groups.size(); ++i) {
    int g = parentOf_[i];
    // The step limit is for a group that hangs under a cycle without being on it: its walk would
    // never come back to `i`. With A under B and B under A, A is cut and B stays under A.
    for (std::size_t steps = 0; g >= 0 && g != static_cast<int>(i) && steps < groups.size(); ++steps) g = parentOf_[g];
    if (g == static_cast<int>(i)) parentOf_[i] = -1;
  }
  groupOf_.assign(parameters.size(), -1);
  for (std::size_t i = 0; i < parameters.size(); ++i) groupOf_[i] = findGroup(parameters[i].group);
}

// With duplicate names the first group wins.
int AudioMixer::findGroup(std::string_view name) const {
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].name == name) return static_cast<int>(i);
  return -1;
}

// Parameters sharing a name all set their groups, while getFloat() reports the first one. Infinite
// values are refused as well, so silence is set with -80.
bool AudioMixer::setFloat(std::string_view parameter, float dB) {
  resolve();
  if (!std::isfinite(dB)) return false;
  bool found = false;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter && groupOf_[i] >= 0) {
      groups[groupOf_[i]].volume = dB;
      found = true;
    }
  return found;
}

bool AudioMixer::getFloat(std::string_view parameter, float& dB) const {
  resolve();
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter && groupOf_[i] >= 0) {
      dB = groups[groupOf_[i]].volume;
      return true;
    }
  return false;
}

float AudioMixer::chainDb(int group) const {
  resolve();
  if (group < 0 || group >= static_cast<int>(groups.size())) return kSilenceDb;
  float sum = 0.f;
  for (int g = group; g >= 0; g = parentOf_[g]) {
    // Checked per group, so a boost further up cannot lift a silenced group: -80 under +20 stays
    // silent. Otherwise -6 under -14 sums to -20, a gain of 0.1.
    if (groups[g].volume <= kSilenceDb) return kSilenceDb;
    sum += groups[g].volume;
  }
  return sum <= kSilenceDb ? kSilenceDb : sum;
}

float AudioMixer::gain(int group) const { return dbToGain(chainDb(group)); }

float AudioMixer::dbToGain(float dB) {
  if (!(dB > kSilenceDb)) return 0.f;  // also NaN
  return std::pow(10.f, dB / 20.f);
}

}  // namespace kl
