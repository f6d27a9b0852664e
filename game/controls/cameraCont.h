#pragma once

#include "engine/core/Component.h"
#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

/// The battle camera: pans with one finger and zooms with a two-finger pinch, inside a
/// rectangle around where the camera started; switched off while a menu is open.
class cameraCont : public kl::Component {
 public:
  float perspectiveZoomSpeed = 0.3f;
  float orthoZoomSpeed = 0.3f;
  float kaydirmaHizi = 0.15f;
  float khiz = 0.f;
  kl::Ref<kl::Camera> cam;
  float cRangex = 10.f;
  float cRangez = 10.f;
  float camx = 0, camminx = 0, camz = 0, camminz = 0;
  float moveMin = 1.f;
  bool cameraMovementOn = true;

  void fields(kl::Fields& f) override;
  static void methods(kl::Methods& m);
  void started() override;
  void update() override;
  void SetCameraLock(bool isLocked) { cameraMovementOn = !isLocked; }

 private:
  void pan(kl::Vec2 d);
  void zoom(float change);
};
