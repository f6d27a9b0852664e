#pragma once

#include <string>

namespace kl {

/// Registered content name of a component or asset type, filled by the type registry; the
/// reflection descriptors of Ref fields point at these strings.
template <class T>
std::string& registeredName() {
  static std::string name;
  return name;
}

}  // namespace kl
