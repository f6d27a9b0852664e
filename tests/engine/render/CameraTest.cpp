/*
 * Checks that a camera's conversions between world space and screen pixels agree with each other,
 * and how the scene's main camera is chosen. The projection tests share one fixture, with an
 * engine and a tilted camera, and compare rays, points and matrices within small tolerances under
 * both perspective and orthographic projection. The selection tests change tags, enabled state,
 * parents and scene membership, then ask for the main camera again after each change.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  // A battle camera: 10 up, looking 60 degrees down onto the +Z side of the map.
  CameraTest() : cam(engine.scene().createObject("cam").addComponent<Camera>()) {
    cam.transform().setPosition({0, 10, -5});
    cam.transform().setRotation(eulerDegrees({60, 0, 0}));
  }
  // Must stay declared before cam: members are initialised in declaration order, and cam refers to
  // a component inside this engine's scene.
  Engine engine;
  Camera& cam;
};

TEST_F(CameraTest, ScreenCentreRayRunsAlongForward) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam.orthographic = ortho;
    const Ray ray = cam.screenPointToRay({640, 360});
    expectNear(ray.direction, cam.transform().forward());
    // Rays start on the near plane, not at the camera's position.
    expectNear(ray.origin, cam.transform().position() + cam.transform().forward() * cam.nearClipPlane);
  }
}

TEST_F(CameraTest, ScreenEdgesSpanTheViewVolume) {
  cam.transform().setRotation(Quat(1, 0, 0, 0));  // looking along +Z
  cam.fieldOfView = 90.f;                         // tan(45) = 1: the top edge rises 1 per 1
  Ray top = cam.screenPointToRay({640, 720});
  expectNear(top.direction, glm::normalize(Vec3(0, 1, 1)));
  Ray right = cam.screenPointToRay({1280, 360});  // 16:9 wider
  // The half width at distance 1 is tan(45) * 1280 / 720 = 16/9.
  expectNear(right.direction, glm::normalize(Vec3(16.f / 9.f, 0, 1)));

  cam.orthographic = true;
  cam.orthographicSize = 4.f;
  top = cam.screenPointToRay({640, 720});
  // Orthographic rays are parallel, so an edge pixel shifts the origin and leaves the direction
  // alone.
  expectNear(top.direction, {0, 0, 1});
  EXPECT_NEAR(top.origin.y, 14.f, 1e-4f);  // half height 4 above the camera's 10
  const Ray corner = cam.screenPointToRay({0, 0});
  EXPECT_NEAR(corner.origin.x, -4.f * 16.f / 9.f, 1e-4f);
}

TEST_F(CameraTest, WorldToScreenAndBack) {
  engine.screen() = {1080, 1920};  // a portrait phone
  const Vec3 points[] = {{0, 0, 0}, {3, 1, 4}, {-6, 0, 12}};
  for (bool ortho : {false, true}) {
    cam.orthographic = ortho;
    for (Vec3 p : points) {
      SCOPED_TRACE(::testing::Message() << (ortho ? "ortho " : "persp ") << p.x << "," << p.y << "," << p.z);
      const Vec3 s = cam.worldToScreenPoint(p);
      expectNear(cam.screenToWorldPoint(s), p);
      // The ray through that pixel passes through the point.
      const Ray ray = cam.screenPointToRay(Vec2(s));
      // Projecting onto the ray gives its closest point to p, which equals p only if the ray
      // passes through it.
      const float along = glm::dot(p - ray.origin, ray.direction);
      expectNear(ray.point(along), p);
      // The matrices a renderer uses agree.
      const Vec4 clip = cam.projectionMatrix() * cam.viewMatrix() * Vec4(p, 1);
      // Clip x / w runs from -1 to 1, so 0 maps to pixel 540; the tolerance is in pixels.
      EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1080, s.x, 0.05f);
      EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 1920, s.y, 0.05f);
    }
  }
  // The loop leaves the camera orthographic. Screen z is the distance along forward from the
  // camera itself, not from the near plane, hence 7.
  const Vec3 centre = cam.worldToScreenPoint(cam.transform().position() + cam.transform().forward() * 7.f);
  expectNear(centre, {540, 960, 7});
}

TEST_F(CameraTest, MainPrefersTheTaggedRunningCamera) {
  GameObject& other = engine.scene().createObject("other");
  Camera& second = other.addComponent<Camera>();
  EXPECT_EQ(Camera::main(engine.scene()), &cam);  // none tagged: the first running one
  other.setTag("MainCamera");
  EXPECT_EQ(Camera::main(engine.scene()), &second);
  second.setEnabled(false);
  EXPECT_EQ(Camera::main(engine.scene()), &cam);
  cam.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(engine.scene()), nullptr);
}

// The answer is kept between calls: every change that could alter it must be seen.
TEST_F(CameraTest, MainFollowsCamerasMadeMovedAndRemoved) {
  EXPECT_EQ(Camera::main(engine.scene()), &cam);
  GameObject& hidden = engine.scene().createObject("hidden");
  hidden.setActive(false);
  GameObject& other = engine.scene().createObject("other");
  other.setTag("MainCamera");
  Camera& second = other.addComponent<Camera>();
  EXPECT_EQ(Camera::main(engine.scene()), &second);
  // An inactive parent stops the camera although its own object and component stay enabled.
  other.transform().setParent(&hidden.transform());
  EXPECT_EQ(Camera::main(engine.scene()), &cam);
  other.transform().setParent(nullptr);
  EXPECT_EQ(Camera::main(engine.scene()), &second);
  engine.scene().remove(other);
  // The removal is checked only after a frame has run.
  engine.frame(1.f / 60.f);
  EXPECT_EQ(Camera::main(engine.scene()), &cam);
}

}  // namespace
}  // namespace kl
