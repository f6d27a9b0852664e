#include "engine/render/Camera.h"
#include "game/controls/CameraFacing.h"
#include "game/controls/FpsDisplay.h"
#include "game/controls/cameraCont.h"
#include "tests/game/support/GameWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::test::GameWorld;
using Phase = kl::Input::Touch::Phase;

struct Rig {
  GameWorld w;
  kl::Camera* cam;
  cameraCont* cc;
  Rig() {
    kl::GameObject& c = w.scene().createObject("cam");
    c.setTag("MainCamera");
    c.transform().setPosition(kl::Vec3(0, 20, 0));
    cam = &c.addComponent<kl::Camera>();
    cam->fieldOfView = 40;
    cc = &w.scene().createObject("ctrl").addComponent<cameraCont>();
    cc->cam = cam;
    w.frames(1);
  }
  // One frame in which the given fingers moved by the given amounts.
  void touches(std::vector<std::pair<kl::Vec2, kl::Vec2>> fingers) {
    kl::Input& in = w.engine.input();
    in.touches.clear();
    int id = 0;
    for (auto& [p, d] : fingers) in.touches.push_back({id++, p, d, Phase::Moved});
    w.engine.frame(0.02f);
    in.touches.clear();
  }
};

TEST(CameraControl, PansAgainstTheFingerWithinItsRectangle) {
  struct Case {
    float fov, dragX;
    float x;
  } cases[] = {
      {40, 0.5f, 0},    // below moveMin: no pan
      {40, 1, -0.15f},  // 1 pixel pans
      {40, 20, -3},     // 0.15 units per pixel
      {40, 100, -10},   // stops at start x - 10...
      {25, 100, -15},   // ...or further when zoomed in: (40 - 25) x 0.4 = 6 more, capped by the drag
      {25, 200, -16},
  };
  for (const Case& c : cases) {
    Rig r;
    r.cam->fieldOfView = c.fov;
    r.touches({{{500, 300}, {c.dragX, 0}}});
    EXPECT_NEAR(r.cam->transform().position().x, c.x, 1e-4f) << c.fov << " " << c.dragX;
    EXPECT_EQ(r.cam->transform().position().y, 20);
  }
  Rig up;
  up.cam->fieldOfView = 25;
  up.touches({{{500, 300}, {0, 200}}});  // up the screen: toward smaller z, 3 more when zoomed in
  EXPECT_NEAR(up.cam->transform().position().z, -13, 1e-4f);
}

TEST(CameraControl, PinchZoomsWithinItsLimitsAndLockingFreezesEverything) {
  Rig r;
  r.touches({{{400, 300}, {-10, 0}}, {{600, 300}, {10, 0}}});  // spread by 20 px: zoom in by 6 degrees
  EXPECT_NEAR(r.cam->fieldOfView, 34, 1e-4f);
  r.touches({{{400, 300}, {-100, 0}}, {{600, 300}, {100, 0}}});
  EXPECT_EQ(r.cam->fieldOfView, 25);
  r.touches({{{490, 300}, {90, 0}}, {{510, 300}, {-90, 0}}});  // together: out, stops at 40
  EXPECT_EQ(r.cam->fieldOfView, 40);
  r.touches({{{400, 300}, {-10, 0}}, {{600, 300}, {10, 0}}, {{700, 300}, {30, 0}}});  // three fingers: nothing
  EXPECT_EQ(r.cam->fieldOfView, 40);
  r.cc->SetCameraLock(true);
  r.touches({{{500, 300}, {50, 0}}});
  EXPECT_EQ(r.cam->transform().position().x, 0);
  r.cc->SetCameraLock(false);
  r.w.engine.time().timeScale = 0;  // paused: the camera still follows the finger
  r.touches({{{500, 300}, {10, 0}}});
  EXPECT_NEAR(r.cam->transform().position().x, -1.5f, 1e-4f);

  Rig o;
  o.cam->orthographic = true;
  o.cam->orthographicSize = 1;
  o.touches({{{490, 300}, {90, 0}}, {{510, 300}, {-90, 0}}});
  EXPECT_NEAR(o.cam->orthographicSize, 1 + 180 * 0.3f, 1e-3f);
  o.touches({{{0, 300}, {-500, 0}}, {{1000, 300}, {500, 0}}});
  EXPECT_FLOAT_EQ(o.cam->orthographicSize, 0.1f);
}

TEST(Billboard, FacesLikeTheCameraOrKeepsItsWayWithoutOne) {
  Rig r;
  r.cam->transform().setRotation(kl::eulerDegrees({55, 10, 0}));
  kl::GameObject& b = r.w.scene().createObject("bar");
  b.addComponent<CameraFacing>();
  r.w.frames(1);
  EXPECT_NEAR(glm::dot(b.transform().forward(), r.cam->transform().forward()), 1.f, 1e-5f);
  GameWorld alone;
  kl::GameObject& lone = alone.scene().createObject("bar");
  lone.addComponent<CameraFacing>();
  lone.transform().setRotation(kl::eulerDegrees({0, 30, 0}));
  alone.frames(2);
  EXPECT_NEAR(lone.transform().eulerAngles().y, 30, 1e-3f);
}

TEST(FrameTime, SmoothsRealTimeAndShowsMillisecondsAndFrames) {
  EXPECT_EQ(FpsDisplay::text(1.f / 60.f), "16.7 ms (60 fps)");
  EXPECT_EQ(FpsDisplay::text(0.f), "0.0 ms (0 fps)");
  // The label's strip and font follow the screen height: 2 % and 4 %, in whole pixels.
  struct Case {
    int width, height;
    float strip, fontSize;
  } cases[] = {{1920, 1080, 21, 43}, {1280, 720, 14, 28}, {2400, 1080, 21, 43}, {800, 480, 9, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    GameWorld w;
    w.engine.screen() = {c.width, c.height};
    FpsDisplay& f = w.scene().createObject("fps").addComponent<FpsDisplay>();
    w.engine.time().timeScale = 0;  // the game speed does not matter
    w.frames(200, 1.f / 60.f);
    EXPECT_NEAR(f.deltaTime, 1.f / 60.f, 1e-4f);
    ASSERT_EQ(w.ui.guiItems().size(), 1u);
    const kl::UiDrawItem& label = w.ui.guiItems()[0];
    EXPECT_EQ(label.kind, kl::UiDrawItem::Kind::Text);
    // The top-left corner, the whole width (screen boxes have their origin at the bottom left).
    EXPECT_EQ(label.box.min, kl::Vec2(0, float(c.height) - c.strip));
    EXPECT_EQ(label.box.size, kl::Vec2(float(c.width), c.strip));
    EXPECT_EQ(label.text.fontSize, c.fontSize);
    EXPECT_EQ(label.alignment, kl::Alignment::UpperLeft);
    EXPECT_EQ(label.color, (kl::Color{0, 0, 0.5f, 1}));
    ASSERT_EQ(label.text.lines.size(), 1u);
  }
}

}  // namespace
