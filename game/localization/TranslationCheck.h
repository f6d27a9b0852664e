#pragma once

#include "engine/content/ContentDatabase.h"

#include <string>
#include <vector>

namespace kl {
class ContentErrors;
class Font;
class GameObject;
class Label;
}  // namespace kl

/// The content check of the translations, run on every scene of the build list: every label
/// listed by a LanguageContainer has an English and a Turkish text, every label with words is
/// listed, every tip has a Turkish text, and each text fits its label's box in its language's
/// font with best fit between the ceiling the language switch sets and the smallest size still read on a phone (16, or
/// the label's minimum if larger). Boxes are measured at the 1280x720 reference resolution from the authored rectangles
/// and layout groups, without running the scene.
namespace translationCheck {

void checkBuildList(const std::vector<kl::ContentDatabase::BuiltScene>& scenes, kl::ContentErrors& errors);

/// The size of an interface element's box at the reference resolution (0 when it has no Rect).
kl::Vec2 boxOf(const kl::GameObject& o);

/// How far `text` in `label`'s settings with best fit on (up to `maxSize`) overflows the box
/// `box` in `font`: 0 when it fits, else the larger of the excess width and height in canvas units.
float overflow(const kl::Label& label, const kl::Font* font, const std::string& text, int maxSize, kl::Vec2 box);

}  // namespace translationCheck
