#pragma once

#include <cstdint>
#include <span>
#include <string_view>

/// Holder of the game's languages, stored as a 32-bit integer ("lng" in the preferences).
struct LanguageContainer {
  enum class Language : std::int32_t { English = 0, Turkish = 1 };
};

inline constexpr std::string_view kLanguageNames[] = {"English", "Turkish"};
constexpr std::span<const std::string_view> enumNames(LanguageContainer::Language) { return kLanguageNames; }
