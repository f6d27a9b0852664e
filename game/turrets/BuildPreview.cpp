/*
 * Turns a long press on a build button into a preview on the selected spot. Each frame update()
 * finds the pressed button, times the hold and calls show() or hide(); show() borrows the spot's
 * menu and the title label, and hide() gives both back. The button's child index serves as the
 * turret's catalogue id, so the order of the buttons must match the catalogue. Whatever show()
 * changes on the menu or title, hide() has to undo.
 */
#include "game/turrets/BuildPreview.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "game/controls/buttonCont.h"
#include "game/localization/LanguageContainer.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"
#include "game/turrets/TurretSelection.h"

void BuildPreview::fields(kl::Fields& f) {
  f("buttons", buttons);
  f("title", title);
  f("holdSeconds", holdSeconds, kl::kNotNegative);
}

void BuildPreview::started() { btnCont = scene().findFirst<buttonCont>(); }

namespace {
// Reads the turret from the catalogue's template, without building one: it sits on the first child
// of the template's root. Any missing link gives null, and then there is no preview.
const TurretAI* templateTurret(const buttonCont* hud, int id) {
  TurretPrefabs* catalogue = hud ? hud->turretPrefabs.get() : nullptr;
  kl::Template* t = catalogue ? catalogue->GetPrefab(id) : nullptr;
  kl::GameObject* head = t && t->root() ? t->root()->child(0) : nullptr;
  return head ? head->getComponent<TurretAI>() : nullptr;
}
}  // namespace

void BuildPreview::update() {
  const kl::Input& in = engine().input();
  bool held = in.pointerHeld;
  for (const auto& t : in.touches) held = held || t.phase != kl::Input::Touch::Phase::Ended;
  // The pressed state follows the pointer: it goes when the finger slides off and comes back
  // with it, while the hold keeps counting from the first touch-down.
  int pressed = -1;
  if (const TurretSelection* s = buttons.get())
    for (std::size_t i = 0; i < s->gameObject().transform().childCount(); ++i)
      if (const auto* b = s->gameObject().child(i)->getComponent<kl::Button>(); b && b->isPressed())
        pressed = static_cast<int>(i);
  // Letting go forgets the button, so the next press starts a new count even on the same one.
  if (!held) held_ = -1;
  const double now = time().unscaledTime;
  // Moving to another button restarts the count, while sliding off leaves held_ and heldSince_
  // alone. Pressed at 10.0 with holdSeconds 0.25, a button previews from 10.25, also if the finger
  // left and returned in between.
  if (pressed >= 0 && pressed != held_) {
    held_ = pressed;
    heldSince_ = now;
  }
  if (pressed >= 0 && now - heldSince_ >= static_cast<double>(holdSeconds))
    show(pressed);
  else
    hide();
}

std::string BuildPreview::readout(int id) const {
  const TurretAI* ai = templateTurret(btnCont.get(), id);
  const kl::GameObject* root = ai ? ai->gameObject().parent() : nullptr;
  if (!root) return {};
  const auto word = [this](const std::string& s) { return LanguageContainer::phrase(*this, s); };
  // One line: the name, then the button's numbers.
  std::string text = word(TurretSelection::displayName(root->name())) + " \u00b7 ";
  // The stats text has one number per line; each line break becomes a dot so that all fits the
  // title's single line.
  for (const char c : TurretSelection::statsText(*ai, word))
    text += c == '\n' ? std::string(" \u00b7 ") : std::string(1, c);
  return text;
}

void BuildPreview::show(int id) {
  buttonCont* hud = btnCont.get();
  kl::GameObject* spotObject = hud ? hud->tr.get() : nullptr;
  TurretBase* spot = spotObject ? spotObject->getComponent<TurretBase>() : nullptr;
  // Called every frame of a hold, so an unchanged preview stops here. A newly selected spot does
  // not match and is drawn afresh.
  if (shown_ == id && spot_.get() == spotObject) return;
  // Must come before the title is saved below: otherwise titleText_ would keep the previous
  // turret's readout and hide() would restore that.
  hide();
  const TurretAI* ai = templateTurret(hud, id);
  kl::GameObject* menu = spotObject ? spotObject->child(0) : nullptr;
  kl::GameObject* ring = menu ? menu->child(1) : nullptr;
  // An occupied spot shows no preview, as its menu and ring belong to the turret standing there.
  if (!ai || !ring || !spot || spot->CurrentTurret) return;
  const auto& ranges = ai->GetAttackRanges();
  const int level = ai->turretLevel;
  // A level past the list takes the last range, and an empty list gives 0. With ranges 5, 6, 7 and
  // level 1, r is 6 and the ring's scale 12.
  const float r = level >= 0 && level < static_cast<int>(ranges.size()) ? ranges[static_cast<std::size_t>(level)]
                  : ranges.empty()                                      ? 0.f
                                                                        : ranges.back();
  ring->transform().setLocalScale(kl::Vec3(2 * r, 3, 2 * r));
  if (kl::GameObject* actions = menu->child(0)) actions->setActive(false);
  menu->setActive(true);
  if (kl::Label* l = title.get()) {
    titleText_ = l->text;
    l->setText(readout(id));
  }
  shown_ = id;
  spot_ = spotObject;
}

void BuildPreview::hide() {
  if (shown_ < 0) return;
  // The spot may have gone since; the title is restored all the same.
  if (kl::GameObject* spot = spot_.get())
    if (kl::GameObject* menu = spot->child(0)) {
      // Switched back on so that the menu has its buttons when it is next opened for real.
      if (kl::GameObject* actions = menu->child(0)) actions->setActive(true);
      menu->setActive(false);
    }
  if (kl::Label* l = title.get()) l->setText(titleText_);
  shown_ = -1;
  spot_.reset();
}
