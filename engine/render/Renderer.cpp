#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraView.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBatcher.h"
#include "engine/render/gl/FrameTargets.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/ShadowMap.h"

#include <stb_image_write.h>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <set>

namespace kl {

using namespace gl;

namespace {

// Shadows cover the view up to this distance from the camera (world units): the battlefield
// seen from the game's camera height, looking down.
constexpr float kShadowDistance = 40.f;

Vec3 linear(const Color& c, float scale = 1.f) {
  return Vec3(std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)) * scale;
}

// The sun when a scene has no Light: from the upper left of the screen, as the art asks.
const Light& defaultLight() {
  static const Light light;
  return light;
}
const Quat& defaultSunRotation() {
  static const Quat q = eulerDegrees(Vec3(50, 150, 0));
  return q;
}

}  // namespace

struct Renderer::Gl {
  bool gles = false;
  GlProgram lit, shadow, flat;
  FrameTargets targets;
  ShadowMap shadowMap;
  MeshCache meshes;
  RenderBatcher batcher, shadowBatcher;
  GLuint instanceBuffer = 0, shadowInstanceBuffer = 0;
  std::set<GLenum> reportedErrors;

  ~Gl() {
    if (api().DeleteBuffers) {
      api().DeleteBuffers(1, &instanceBuffer);
      api().DeleteBuffers(1, &shadowInstanceBuffer);
    }
  }
};

Renderer::Renderer() : gl_(std::make_unique<Gl>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(gl::ProcLoader loader, bool gles, std::string& error) {
  if (!gl::load(loader, error)) return nullptr;
  std::unique_ptr<Renderer> r(new Renderer);
  Gl& g = *r->gl_;
  g.gles = gles;
  if (!g.lit.build("lit", shaders::kLitVertex, shaders::kLitFragment, gles, error) ||
      !g.shadow.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, gles, error) ||
      !g.flat.build("flat", shaders::kFlatVertex, shaders::kFlatFragment, gles, error))
    return nullptr;
  api().GenBuffers(1, &g.instanceBuffer);
  api().GenBuffers(1, &g.shadowInstanceBuffer);
  return r;
}

namespace {

void upload(GLuint buffer, const std::vector<DrawInstance>& instances) {
  const Api& g = api();
  g.BindBuffer(ARRAY_BUFFER, buffer);
  const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(DrawInstance));
  g.BufferData(ARRAY_BUFFER, bytes, nullptr, STREAM_DRAW);  // orphan last frame's data
  if (bytes) g.BufferSubData(ARRAY_BUFFER, 0, bytes, instances.data());
}

}  // namespace

void Renderer::render(Scene& scene) {
  stats_ = {};
  Gl& g = *gl_;
  Engine& engine = scene.engine();
  qualityLevel_ = engine.qualityLevel();
  quality_ = RenderQuality::level(qualityLevel_);
  g.targets.ensure(engine.screen().width, engine.screen().height, quality_.renderScale, quality_.msaaSamples);
  drawWorld(scene);
  g.targets.sceneToFinal();
}

void Renderer::drawWorld(Scene& scene) {
  Gl& g = *gl_;
  const Api& a = api();
  CameraView camera;
  const bool hasCamera = CameraView::ofScene(scene, camera);

  g.targets.bindScene();
  a.ClearColor(camera.background.r, camera.background.g, camera.background.b, 1.f);
  a.Clear(COLOR_BUFFER_BIT | DEPTH_BUFFER_BIT);
  if (!hasCamera) return;

  // The sun: the first running Light of this scene.
  const Light* light = &defaultLight();
  Quat sunRotation = defaultSunRotation();
  for (const Light* l : RunningSet<Light>::all())
    if (&l->scene() == &scene) {
      light = l;
      sunRotation = l->transform().rotation();
      break;
    }
  const Vec3 toLight = -(sunRotation * Vec3(0, 0, 1));
  const bool shadows = light->shadows && quality_.shadowMapSize > 0;

  g.batcher.clear();
  g.shadowBatcher.clear();
  for (const MeshRenderer* r : RunningSet<MeshRenderer>::all()) {
    if (&r->scene() != &scene) continue;
    const Mesh& mesh = builtinMesh(r->mesh);
    const Transform& t = r->transform();
    DrawInstance d;
    d.model = t.localToWorld();
    const Color c = r->finalColor(), e = r->finalEmission();
    d.color = Vec4(c.r, c.g, c.b, c.a);
    d.emission = Vec3(e.r, e.g, e.b);
    d.receiveShadows = r->receiveShadows ? 1.f : 0.f;
    const bool transparent = r->transparent();
    const Vec3 position(d.model[3]);
    g.batcher.add({&mesh, nullptr, transparent}, d, glm::dot(position - camera.position, camera.forward));
    if (shadows && r->castShadows && !transparent) g.shadowBatcher.add({&mesh, nullptr, false}, d);
  }
  g.batcher.build();

  Mat4 lightViewProjection(1.f);
  float texelWorld = 0.f;
  if (shadows) {
    g.shadowBatcher.build();
    g.shadowMap.ensure(quality_.shadowMapSize);
    lightViewProjection = ShadowMap::fit(camera, toLight, kShadowDistance, quality_.shadowMapSize, texelWorld);
    upload(g.shadowInstanceBuffer, g.shadowBatcher.instances());
    g.shadowMap.begin();
    a.Enable(DEPTH_TEST);
    a.DepthFunc(LEQUAL);
    a.DepthMask(TRUE);
    a.Disable(CULL_FACE);  // thin shapes (planes, quads) cast from both sides
    a.Enable(POLYGON_OFFSET_FILL);
    a.PolygonOffset(1.5f, 3.f);
    g.shadow.use();
    a.UniformMatrix4fv(g.shadow.uniform("uLightViewProjection"), 1, FALSE, glm::value_ptr(lightViewProjection));
    for (const RenderBatcher::Batch& b : g.shadowBatcher.opaque()) {
      g.meshes.drawInstanced(*b.key.mesh, g.shadowInstanceBuffer, b.first, b.count);
      ++stats_.drawCalls;
      ++stats_.shadowDrawCalls;
    }
    a.Disable(POLYGON_OFFSET_FILL);
    g.targets.bindScene();
  }

  upload(g.instanceBuffer, g.batcher.instances());
  a.Enable(DEPTH_TEST);
  a.DepthFunc(LEQUAL);
  a.DepthMask(TRUE);
  a.Enable(CULL_FACE);
  a.CullFace(BACK);
  // Meshes are wound so that cross(b - a, c - a) points outward; in a left-handed world seen
  // through a left-handed projection that is clockwise on screen.
  a.FrontFace(CW);
  a.Disable(BLEND);
  g.lit.use();
  a.UniformMatrix4fv(g.lit.uniform("uViewProjection"), 1, FALSE, glm::value_ptr(camera.viewProjection()));
  a.UniformMatrix4fv(g.lit.uniform("uLightViewProjection"), 1, FALSE, glm::value_ptr(lightViewProjection));
  a.Uniform1f(g.lit.uniform("uShadowNormalOffset"), texelWorld * 1.5f);
  const Vec3 dir = glm::normalize(toLight);
  a.Uniform3f(g.lit.uniform("uLightDirection"), dir.x, dir.y, dir.z);
  const Vec3 sun = linear(light->color, light->intensity);
  a.Uniform3f(g.lit.uniform("uLightColor"), sun.x, sun.y, sun.z);
  const Vec3 ambient = linear(light->ambientColor);
  a.Uniform3f(g.lit.uniform("uAmbient"), ambient.x, ambient.y, ambient.z);
  a.Uniform1f(g.lit.uniform("uShadowStrength"), light->shadowStrength);
  a.Uniform1i(g.lit.uniform("uShadowTaps"), shadows ? quality_.shadowFilterTaps : 0);
  a.Uniform1f(g.lit.uniform("uShadowTexel"), shadows ? 1.f / float(quality_.shadowMapSize) : 0.f);
  a.Uniform1i(g.lit.uniform("uTextured"), 0);
  a.Uniform1i(g.lit.uniform("uTexture"), 0);
  a.Uniform1i(g.lit.uniform("uShadowMap"), 1);
  a.ActiveTexture(TEXTURE0 + 1);
  a.BindTexture(TEXTURE_2D, shadows ? g.shadowMap.texture() : 0);
  a.ActiveTexture(TEXTURE0);

  for (const RenderBatcher::Batch& b : g.batcher.opaque()) {
    g.meshes.drawInstanced(*b.key.mesh, g.instanceBuffer, b.first, b.count);
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(b.count);
  }
  if (!g.batcher.transparent().empty()) {
    a.Enable(BLEND);
    // The destination keeps alpha 1, so read-back pixels are never see-through.
    a.BlendFuncSeparate(SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA);
    a.DepthMask(FALSE);
    for (const RenderBatcher::Batch& b : g.batcher.transparent()) {
      g.meshes.drawInstanced(*b.key.mesh, g.instanceBuffer, b.first, b.count);
      ++stats_.drawCalls;
      stats_.instances += static_cast<int>(b.count);
    }
    a.DepthMask(TRUE);
    a.Disable(BLEND);
  }
  a.BindVertexArray(0);
}

void Renderer::endRender(Scene&) {
  Gl& g = *gl_;
  g.targets.finalToWindow();
  frameDrawn_ = true;
  // One line per kind of GL error per run: a broken driver must not flood stderr.
  for (GLenum e = api().GetError(); e != NO_ERROR; e = api().GetError())
    if (g.reportedErrors.insert(e).second) diagnostic("render: GL error " + std::to_string(e));
}

bool Renderer::screenshot(const std::string& file, std::string& error) const {
  if (!frameDrawn_) {
    error = "no frame has been drawn yet";
    return false;
  }
  const FrameTargets& t = gl_->targets;
  const std::vector<std::uint8_t> rgb = t.readFinal();
  if (!stbi_write_png(file.c_str(), t.width(), t.height(), 3, rgb.data(), t.width() * 3)) {
    error = "cannot write the screenshot '" + file + "'";
    return false;
  }
  return true;
}

}  // namespace kl
