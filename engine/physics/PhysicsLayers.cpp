/*
 * Keeps a table of 32 layer names and turns names into bit masks. setNames rebuilds the table from
 * a list, using indexOf to refuse duplicates, and both mask overloads fold their names through
 * addToMask, which looks each one up the same way. Bad input is reported through diagnostic and
 * skipped, and the rest still counts.
 */
#include "engine/physics/PhysicsLayers.h"

#include "engine/core/Log.h"

namespace kl {

namespace {
const char* const kIgnoreRaycastName = "Ignore Raycast";
}

PhysicsLayers::PhysicsLayers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[kIgnoreRaycast] = kIgnoreRaycastName;
  names_[4] = "Water";
  names_[5] = "UI";
}

bool PhysicsLayers::setNames(const std::vector<std::string>& names, std::string_view where) {
  bool ok = true;
  auto report = [&](const std::string& what) {
    diagnostic(std::string(where) + ": " + what);
    ok = false;
  };
  if (names.size() > kCount) report(std::to_string(names.size()) + " layer names given; only the first 32 are used");
  // Earlier names are dropped even if something gets reported, the built-in ones included.
  names_ = {};
  // Set before the loop, so "Ignore Raycast" given at another index is refused as a duplicate.
  names_[kIgnoreRaycast] = kIgnoreRaycastName;
  for (std::size_t i = 0; i < names.size() && i < kCount; ++i) {
    const std::string& n = names[i];
    if (i == kIgnoreRaycast) {
      if (!n.empty() && n != kIgnoreRaycastName)
        report("[2] is \"" + n + "\"; layer 2 is reserved for \"Ignore Raycast\"");
      continue;
    }
    if (n.empty()) continue;
    if (indexOf(n) >= 0) {
      std::string what = "[";  // built up in steps: g++ 12 warns wrongly on "..." + to_string()
      what += std::to_string(i) + "] \"" + n + "\" names two layers; the first one keeps it";
      report(what);
      continue;
    }
    names_[i] = n;
  }
  return ok;
}

int PhysicsLayers::indexOf(std::string_view name) const {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& PhysicsLayers::name(int index) const {
  // Static, so the returned reference outlives the call.
  static const std::string none;
  return index >= 0 && index < kCount ? names_[index] : none;
}

LayerMask PhysicsLayers::addToMask(LayerMask m, std::string_view name) const {
  const int i = indexOf(name);
  if (i < 0) {
    diagnostic("layer mask: no layer is named \"" + std::string(name) + "\"");
    return m;
  }
  // The unsigned 1 keeps a shift by 31 well defined; index 4 adds 16.
  return m | (LayerMask{1} << i);
}

LayerMask PhysicsLayers::mask(std::initializer_list<std::string_view> names) const {
  LayerMask m = 0;
  for (std::string_view n : names) m = addToMask(m, n);
  return m;
}

LayerMask PhysicsLayers::mask(const std::vector<std::string>& names) const {
  LayerMask m = 0;
  for (const std::string& n : names) m = addToMask(m, n);
  return m;
}

}  // namespace kl
