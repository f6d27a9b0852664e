#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/profile/Worlds.h"

#include <cstdint>
#include <vector>

/// The player profile of a scene: gems ("diamond"), graphics quality and the two volumes, kept
/// in the preferences store and written back on every change, on focus loss and when the scene
/// ends. Shows the gems on every gem label, applies quality and volumes, starts the scene's
/// music and records the stars of a won level together with the gems they pay.
class SaveLoad : public kl::Component {
 public:
  // Code-owned profile values.
  std::int32_t diamond = 0;
  std::int32_t qualityID = 1;
  float sfxValue = -10.f;
  float mscValue = -10.f;
  // Authored.
  kl::Ref<Worlds> worlds;
  std::vector<kl::Ref<kl::Label>> gemTxts;
  kl::Ref<kl::Dropdown> qDropDown;
  std::vector<kl::Ref<kl::Image>> qImages;
  kl::Ref<kl::GameObject> sfxBtnOffImage;
  kl::Ref<kl::GameObject> mscBtnOffImage;
  kl::Ref<kl::Slider> mscSlider;
  kl::Ref<kl::Slider> sfxSlider;
  kl::Ref<kl::AudioMixer> mainMixer;
  kl::Ref<kl::Template> mainMusic;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);

  void created() override;
  void started() override;
  void focusLost() override { Save(); }
  void disabled() override { Save(); }

  std::int32_t Diamond() const { return diamond; }
  std::int32_t Quality() const { return qualityID; }
  /// Clamps to 0..4, stores and saves; the caller applies the platform level.
  void SetQualityProperty(int value);
  float SfxValue() const { return sfxValue; }
  void SetSfxValueProperty(float value);
  float MscValue() const { return mscValue; }
  void SetMscValueProperty(float value) { mscValue = value; }

  void Save();
  void Load();
  /// Sets the effects volume: -30..0 dB, the lowest position switching effects off (-80).
  void SetSFx(float v);
  void SetMsc(float v);
  void MuteAllWweaponSounds();
  void UnMuteAllWeaponSounds();
  void IncreaseOrDecreaseDiamond(int _amount);
  void RefreshGemTXTs();
  /// Records a won level and pays `winPrize` gems for every star above the best earlier result.
  void SetStars(int WorldID, int LevelID, int stars, int winPrize);

 private:
  float setVolume(float v, kl::GameObject* offMarker, const char* parameter);
  void setMixer(const char* parameter, float dB);
};
