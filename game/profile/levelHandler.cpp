/*
 * Shows a level's stored stars on a row of images and covers the level while it is locked.
 * started() has to collect the images before SetStars can paint them; a later SetStars call
 * repaints the same images and stores nothing.
 */
#include "game/profile/levelHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

void levelHandler::fields(kl::Fields& f) {
  Component::fields(f);
  f("worldID", worldID);
  f("levelID", levelID);
  f("worlds", worlds);
  f("goldenStar", goldenStar);
  f("emptyStar", emptyStar);
  f("lockedLook", lockedLook);
}

void levelHandler::methods(kl::Methods& m) { m("SetStars", &levelHandler::SetStars); }

void levelHandler::started() {
  GetImages();
  const Worlds* w = worlds.get();
  SetStars(w ? w->GetLevelStar(worldID, levelID) : 0);
  // Drawn once, like the stars: the menu scene is made again after every level.
  if (kl::GameObject* cover = lockedLook.get()) cover->setActive(w && !w->IsLevelOpen(worldID, levelID));
}

// Stops at the first child that is missing or has no Image. The remaining entries stay null, and
// SetStars skips them.
void levelHandler::GetImages() {
  images = {};
  kl::Transform* first = transform().child(0);
  kl::Transform* row = first ? first->child(0) : nullptr;
  for (std::size_t k = 0; k < images.size(); ++k) {
    if (kl::Transform* star = row ? row->child(k) : nullptr) images[k] = star->gameObject().getComponent<kl::Image>();
    if (!images[k]) {
      kl::diagnostic("levelHandler on " + gameObject().path() + ": no star image " + std::to_string(k) +
                     " at child 0 / child 0 / child " + std::to_string(k));
      return;
    }
  }
}

void levelHandler::SetStars(int starAmount) {
  // An amount of 2 makes images 0 and 1 golden and the rest empty; 5 counts as 3.
  const int c = std::min(std::max(starAmount, 0), 3);
  for (std::size_t k = 0; k < images.size(); ++k)
    if (kl::Image* img = images[k].get()) img->sprite = static_cast<int>(k) < c ? goldenStar : emptyStar;
}
