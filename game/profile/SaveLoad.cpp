/*
 * Moves the player's profile between the preferences store, the members and the scene's interface.
 * created() loads the values, and started() then applies them to the quality level, the mixer and
 * the controls. Changes to gems or volumes go through methods that update the member, save at once
 * and, for gems, redraw the labels. SetStars also writes to the Worlds asset, which is not part of
 * the preferences.
 */
#include "game/profile/SaveLoad.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Preferences.h"
#include "game/common/Services.h"

#include <algorithm>
#include <string>

void SaveLoad::fields(kl::Fields& f) {
  f("worlds", worlds);
  f("gemTxts", gemTxts);
  f("qDropDown", qDropDown);
  f("qImages", qImages);
  f("sfxBtnOffImage", sfxBtnOffImage);
  f("mscBtnOffImage", mscBtnOffImage);
  f("mscSlider", mscSlider);
  f("sfxSlider", sfxSlider);
  f("mainMixer", mainMixer);
  f("mainMusic", mainMusic);
}

void SaveLoad::methods(kl::Methods& m) {
  m("SetSFx", &SaveLoad::SetSFx);
  m("SetMsc", &SaveLoad::SetMsc);
  m("Save", &SaveLoad::Save);
  m("MuteAllWweaponSounds", &SaveLoad::MuteAllWweaponSounds);
  m("UnMuteAllWeaponSounds", &SaveLoad::UnMuteAllWeaponSounds);
  m("IncreaseOrDecreaseDiamond", &SaveLoad::IncreaseOrDecreaseDiamond);
}

// Load must come before RefreshGemTXTs, or the labels would show the member's initial 0 instead of
// the stored gems.
void SaveLoad::created() {
  engine().time().timeScale = 1.f;  // undo a pause or speed-up left by the previous scene
  Load();
  RefreshGemTXTs();
}

void SaveLoad::started() {
  engine().setQualityLevel(qualityID);
  if (!game::inMenuScene(*this)) {
    // Outside the menu the quality is shown by the dropdown; in the menu it is shown by switching
    // on the image at that index, if the list has one.
    if (kl::Dropdown* d = qDropDown.get()) d->setValue(qualityID);
  } else if (qualityID >= 0 && qualityID < static_cast<int>(qImages.size())) {
    if (kl::Image* img = qImages[static_cast<std::size_t>(qualityID)].get()) img->gameObject().setActive(true);
  }
  SetSFx(sfxValue);
  SetMsc(mscValue);
  if (kl::Template* music = mainMusic.get()) scene().instantiate(*music, transform().position(), kl::Quat(1, 0, 0, 0));
  UnMuteAllWeaponSounds();
  if (kl::Slider* s = sfxSlider.get()) s->setValue(sfxValue);
  if (kl::Slider* s = mscSlider.get()) s->setValue(mscValue);
}

void SaveLoad::SetQualityProperty(int value) {
  qualityID = std::clamp(value, 0, 4);
  Save();
}

void SaveLoad::SetSfxValueProperty(float value) {
  sfxValue = value;
  Save();
}

void SaveLoad::Save() {
  kl::Preferences* p = game::preferences(*this);
  if (!p) return;
  p->setInt("diamond", diamond);
  p->setInt("quality", qualityID);
  p->setFloat("sfxValue", sfxValue);
  p->setFloat("mscValue", mscValue);
}

// The second arguments are the values of a first run: no gems, quality 1 and both volumes at -10
// dB. Without a preferences store the members stay as they are.
void SaveLoad::Load() {
  kl::Preferences* p = game::preferences(*this);
  if (!p) return;
  diamond = p->getInt("diamond", 0);
  qualityID = p->getInt("quality", 1);
  sfxValue = p->getFloat("sfxValue", -10.f);
  mscValue = p->getFloat("mscValue", -10.f);
}

void SaveLoad::setMixer(const char* parameter, float dB) {
  if (kl::AudioMixer* m = mainMixer.get()) m->setFloat(parameter, dB);
}

float SaveLoad::setVolume(float v, kl::GameObject* offMarker, const char* parameter) {
  // For example, -12 stays -12 and 5 becomes 0, both with the off marker hidden, while -30 becomes
  // -80 and shows the marker. The caller keeps the returned value, not the one it passed.
  float c = std::clamp(v, -30.f, 0.f);
  // The test is on the value as given: only the slider's lowest position switches off.
  const bool off = v == -30.f;
  if (off) c = -80.f;
  if (offMarker) offMarker->setActive(off);
  setMixer(parameter, c);
  return c;
}

void SaveLoad::SetSFx(float v) {
  sfxValue = setVolume(v, sfxBtnOffImage.get(), "SfxParam");
  Save();
}

void SaveLoad::SetMsc(float v) {
  mscValue = setVolume(v, mscBtnOffImage.get(), "MscParam");
  Save();
}

void SaveLoad::MuteAllWweaponSounds() { setMixer("weaponSfx", -80.f); }
void SaveLoad::UnMuteAllWeaponSounds() { setMixer("weaponSfx", 0.f); }

// The amount is signed: with 50 gems, a call with -20 leaves 30, both stored and shown.
void SaveLoad::IncreaseOrDecreaseDiamond(int _amount) {
  diamond += _amount;
  Save();
  RefreshGemTXTs();
}

void SaveLoad::RefreshGemTXTs() {
  for (const auto& t : gemTxts)
    if (kl::Label* l = t.get()) l->setText(std::to_string(diamond));
}

void SaveLoad::SetStars(int WorldID, int LevelID, int stars, int winPrize) {
  Worlds* w = worlds.get();
  if (!w) {
    kl::diagnostic("SaveLoad on " + gameObject().path() + " has no worlds asset; stars not recorded");
    return;
  }
  // The old count must be read before SetLevelStar raises it, or the difference would be lost.
  // With 1 star stored, a 3-star win at a prize of 10 pays 2 x 10 = 20 gems; a later 2-star win
  // gives -1, clamped to 0, and pays nothing.
  const int old = w->GetLevelStar(WorldID, LevelID);
  const int newStars = std::clamp(stars - old, 0, 3);
  w->SetLevelStar(WorldID, LevelID, stars);
  diamond += newStars * winPrize;
  Save();
  RefreshGemTXTs();
}
