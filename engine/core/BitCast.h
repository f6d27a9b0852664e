#pragma once

#include <cstring>
#include <type_traits>

namespace kl {

/// The bits of `from` read as a `To` of the same size (std::bit_cast, which the web build's
/// standard library lacks).
template <class To, class From>
To bitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace kl
