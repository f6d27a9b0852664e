#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <memory>

namespace kl {
namespace {

// A camera with a brain and three views at x = 0, 10 and 20, all looking along +Z.
class VirtualCameraTest : public ::testing::Test {
 protected:
  VirtualCameraTest() {
    engine.setScene(std::make_unique<Scene>(engine, "views", 0));
    GameObject& camObj = engine.scene().createObject("cam");
    cam = &camObj.addComponent<Camera>();
    brain = &camObj.addComponent<CameraBrain>();
    brain->blendTime = 1.f;
    for (int i = 0; i < 3; ++i) {
      GameObject& o = engine.scene().createObject("view" + std::to_string(i));
      o.transform().setPosition({10.f * i, 5, 0});
      views[i] = &o.addComponent<VirtualCamera>();
      views[i]->fieldOfView = 40.f + 10.f * i;
    }
  }
  float x() const { return cam->transform().position().x; }
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  Engine engine;
  Camera* cam = nullptr;
  CameraBrain* brain = nullptr;
  VirtualCamera* views[3] = {};
};

TEST_F(VirtualCameraTest, TheHighestLivePriorityIsShownAtOnceAtStart) {
  views[1]->priority = 100;
  frames(1, 0.1f);
  EXPECT_EQ(brain->liveCamera(), views[1]);
  EXPECT_FLOAT_EQ(x(), 10.f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50.f);
  // An inactive view does not count, however high its priority.
  views[2]->priority = 500;
  views[2]->gameObject().setActive(false);
  frames(1, 0.1f);
  EXPECT_EQ(brain->liveCamera(), views[1]);
}

TEST_F(VirtualCameraTest, TiesKeepTheShownViewElseTheFirstInSceneOrder) {
  frames(1, 0.1f);  // all at 10
  EXPECT_EQ(brain->liveCamera(), views[0]);
  views[2]->priority = 100;
  frames(1, 0.1f);
  views[1]->priority = 100;  // equal to the shown one: no change
  frames(1, 0.1f);
  EXPECT_EQ(brain->liveCamera(), views[2]);
}

TEST_F(VirtualCameraTest, AChangeBlendsOverTheBlendTimeInRealSeconds) {
  views[0]->priority = 100;
  frames(1, 0.1f);
  engine.time().timeScale = 0.f;  // the blend goes on while the game is paused
  views[0]->priority = 10;
  views[2]->priority = 100;
  frames(1, 0.1f);  // the change is seen: the blend starts from view 0
  EXPECT_FLOAT_EQ(x(), 0.f);
  EXPECT_TRUE(brain->isBlending());
  frames(5, 0.1f);  // half-way: eased, so exactly the middle
  EXPECT_NEAR(x(), 10.f, 1e-3f);
  EXPECT_NEAR(cam->fieldOfView, 50.f, 1e-3f);
  frames(2, 0.1f);
  EXPECT_GT(x(), 10.f);
  EXPECT_LT(x(), 20.f);
  frames(3, 0.1f);
  EXPECT_FLOAT_EQ(x(), 20.f);
  EXPECT_FALSE(brain->isBlending());
}

TEST_F(VirtualCameraTest, AChangeMidBlendStartsFromWhereTheCameraIs) {
  views[0]->priority = 100;
  frames(1, 0.1f);
  views[2]->priority = 200;
  frames(6, 0.1f);  // half-way to 20
  const float mid = x();
  views[1]->priority = 300;
  frames(1, 0.1f);
  EXPECT_NEAR(x(), mid, 1e-4f);  // no jump
  frames(10, 0.1f);
  EXPECT_FLOAT_EQ(x(), 10.f);
}

TEST_F(VirtualCameraTest, WithoutLiveViewsTheCameraStaysWhereItIs) {
  cam->transform().setPosition({-3, 1, 2});
  for (VirtualCamera* v : views) v->setEnabled(false);
  frames(3, 0.1f);
  EXPECT_FLOAT_EQ(x(), -3.f);
  EXPECT_EQ(brain->liveCamera(), nullptr);
}

}  // namespace
}  // namespace kl
