#include "engine/render/Renderer.h"

#include "engine/anim/LineRenderer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraView.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Mipmaps.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderBatcher.h"
#include "engine/render/gl/FlatBatch.h"
#include "engine/render/gl/FrameTargets.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/ShadowMap.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"

#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cmath>
#include <set>
#include <unordered_map>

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
  // The instance records of each batch, in a buffer of its own per pass and batch number
  // (made as more batches appear): see MeshCache.
  std::vector<GLuint> batchBuffers[2];
  GlyphAtlas atlas;
  GLuint atlasTexture = 0;
  std::unordered_map<const Sprite*, GLuint> sprites;  // sprites live for the whole run
  // White, with a mipmap chain like every sprite's (a single level would be a kind of its own).
  const Sprite plainWhite{2, 2, std::vector<std::uint8_t>(16, 255)};
  std::unique_ptr<FlatBatch> flatBatch;
  std::vector<const void*> spritesToWarm;  // uploaded when their scene started, not yet warmed
  GLuint warmInstance = 0;                 // one mesh instance of no size (see Warm)
  std::set<GLenum> reportedErrors;

  GLuint texture(const void* key);
  GLuint spriteTexture(const Sprite& sprite);

  ~Gl() {
    if (api().DeleteBuffers) {
      for (const std::vector<GLuint>& buffers : batchBuffers)
        if (!buffers.empty()) api().DeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
      api().DeleteTextures(1, &atlasTexture);
      if (warmInstance) api().DeleteBuffers(1, &warmInstance);
      for (auto& [sprite, t] : sprites) api().DeleteTextures(1, &t);
    }
  }
};

GLuint Renderer::Gl::texture(const void* key) {
  const Api& a = api();
  // Untextured triangles bind a plain white sprite's texture: software GL compiles a shader
  // once per kind of bound texture, and this way plain and image triangles share one.
  if (!key) return spriteTexture(plainWhite);
  if (key != &atlas) return spriteTexture(*static_cast<const Sprite*>(key));
  if (!atlasTexture) {
    a.GenTextures(1, &atlasTexture);
    a.BindTexture(TEXTURE_2D, atlasTexture);
    a.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint>(LINEAR));
    a.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint>(LINEAR));
    a.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, static_cast<GLint>(CLAMP_TO_EDGE));
    a.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, static_cast<GLint>(CLAMP_TO_EDGE));
    a.PixelStorei(UNPACK_ALIGNMENT, 1);
    a.TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(R8), atlas.size(), atlas.size(), 0, RED, UNSIGNED_BYTE,
                 atlas.pixels().data());
    atlas.markUploaded();
  } else if (atlas.dirty()) {
    // New glyphs since the last draw: the batch is drawn after all of its glyphs were packed.
    a.BindTexture(TEXTURE_2D, atlasTexture);
    a.PixelStorei(UNPACK_ALIGNMENT, 1);
    a.TexSubImage2D(TEXTURE_2D, 0, 0, 0, atlas.size(), atlas.size(), RED, UNSIGNED_BYTE, atlas.pixels().data());
    atlas.markUploaded();
  }
  return atlasTexture;
}

GLuint Renderer::Gl::spriteTexture(const Sprite& sprite) {
  auto it = sprites.find(&sprite);
  if (it != sprites.end()) return it->second;
  const Api& a = api();
  GLuint t = 0;
  a.GenTextures(1, &t);
  a.BindTexture(TEXTURE_2D, t);
  const bool hasPixels = sprite.width() > 0 && sprite.height() > 0 &&
                         sprite.pixels().size() ==
                             static_cast<std::size_t>(sprite.width()) * static_cast<std::size_t>(sprite.height()) * 4;
  static const std::uint8_t white[4] = {255, 255, 255, 255};  // a sprite made in code without pixels
  a.PixelStorei(UNPACK_ALIGNMENT, 1);
  if (!hasPixels) {
    a.TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(RGBA8), 1, 1, 0, RGBA, UNSIGNED_BYTE, white);
  } else {
    // The whole mipmap chain, made here rather than by glGenerateMipmap (see halveLevel).
    int w = sprite.width(), h = sprite.height(), level = 0;
    a.TexImage2D(TEXTURE_2D, level, static_cast<GLint>(RGBA8), w, h, 0, RGBA, UNSIGNED_BYTE, sprite.pixels().data());
    MipLevel m;
    const std::uint8_t* pixels = sprite.pixels().data();
    while (w > 1 || h > 1) {
      m = halveLevel(pixels, w, h);
      w = m.width;
      h = m.height;
      pixels = m.pixels.data();
      a.TexImage2D(TEXTURE_2D, ++level, static_cast<GLint>(RGBA8), w, h, 0, RGBA, UNSIGNED_BYTE, pixels);
    }
  }
  a.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint>(LINEAR_MIPMAP_LINEAR));
  a.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint>(LINEAR));
  a.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, static_cast<GLint>(CLAMP_TO_EDGE));
  a.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, static_cast<GLint>(CLAMP_TO_EDGE));
  sprites.emplace(&sprite, t);
  return t;
}

Renderer::Renderer() : gl_(std::make_unique<Gl>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(gl::ProcLoader loader, bool gles, std::string& error) {
  if (!gl::load(loader, error)) return nullptr;
  std::unique_ptr<Renderer> r(new Renderer);
  Gl& g = *r->gl_;
  g.gles = gles;
  g.targets.setGles(gles);
  // Every stage is handed to the driver before any program is linked: a driver that compiles
  // on other threads works on all of them at once.
  auto step = r->startClock();
  g.lit.compile("lit", shaders::kLitVertex, shaders::kLitFragment, gles);
  g.shadow.compile("shadow", shaders::kShadowVertex, shaders::kShadowFragment, gles);
  g.flat.compile("flat", shaders::kFlatVertex, shaders::kFlatFragment, gles);
  step("compile shaders");
  for (auto [program, name] : {std::pair{&g.lit, "link lit"}, {&g.shadow, "link shadow"}, {&g.flat, "link flat"}}) {
    if (!program->link(error)) return nullptr;
    step(name);
  }
  g.flatBatch = std::make_unique<FlatBatch>([&g](const void* key) { return g.texture(key); }, &g.atlas);
  for (int i = 0; i < kMeshShapeCount; ++i) g.meshes.prepare(builtinMesh(static_cast<MeshShape>(i)));
  g.texture(&g.atlas);
  step("meshes + glyph atlas");
  return r;
}

void Renderer::sceneStarting(Scene& scene) {
  Gl& g = *gl_;
  auto step = startClock();
  Engine& engine = scene.engine();
  const RenderQuality q = RenderQuality::level(engine.qualityLevel());
  g.targets.ensure(engine.screen().width, engine.screen().height, q.renderScale, q.msaaSamples);
  if (q.shadowMapSize > 0) g.shadowMap.ensure(q.shadowMapSize);
  for (const Image* image : scene.findAll<Image>(true))
    if (const Sprite* s = image->sprite.get()) {
      g.spriteTexture(*s);
      g.spritesToWarm.push_back(s);
    }
  sceneFrames_ = 0;
  step("scene uploads");
}

std::function<void(const char*)> Renderer::startClock() {
  return [this, last = std::chrono::steady_clock::now()](const char* name) mutable {
    const auto now = std::chrono::steady_clock::now();
    startSteps_.push_back({name, std::chrono::duration<double, std::milli>(now - last).count()});
    last = now;
  };
}

namespace {

// Draws batch number `index` of a pass from its own buffer, which gets the batch's records.
void drawBatch(std::vector<GLuint>& buffers, std::size_t index, const RenderBatcher::Batch& b,
               const std::vector<DrawInstance>& instances, MeshCache& meshes) {
  const Api& g = api();
  while (buffers.size() <= index) {
    GLuint buffer = 0;
    g.GenBuffers(1, &buffer);
    buffers.push_back(buffer);
  }
  g.BindBuffer(ARRAY_BUFFER, buffers[index]);
  const auto bytes = static_cast<GLsizeiptr>(b.count * sizeof(DrawInstance));
  g.BufferData(ARRAY_BUFFER, bytes, instances.data() + b.first, STREAM_DRAW);  // orphans last frame's
  meshes.drawInstanced(*b.key.mesh, buffers[index], b.count);
}

}  // namespace

void Renderer::render(Scene& scene) {
  if (!drawing_) return;
  stats_ = {};
  Gl& g = *gl_;
  Engine& engine = scene.engine();
  qualityLevel_ = engine.qualityLevel();
  quality_ = RenderQuality::level(qualityLevel_);
  g.targets.ensure(engine.screen().width, engine.screen().height, quality_.sceneScale(engine.screen().density),
                   quality_.msaaSamples);
  g.atlas.beginFrame();
  warm_ = Warm::None;
  if (sceneFrames_ > 0) {
    if (!g.flatBatch->instancedDrawn())
      warm_ = Warm::Instanced;
    else if (!transparentDrawn_)
      warm_ = Warm::Transparent;
    else if (!g.spritesToWarm.empty())
      warm_ = Warm::Sprites;
  }
  drawWorld(scene);
  g.targets.sceneToFinal();
}

namespace {

// How many screen pixels one unit of a world-space item's box covers, measured along the
// box's y axis at its corner (world labels have an empty box); 0 when it is behind the camera.
float worldPixelsPerUnit(const UiDrawItem& item, const Mat4& viewProjection, Vec2 screen) {
  const Vec4 a = viewProjection * item.toSpace * Vec4(item.box.min, 0.f, 1.f);
  const Vec4 b = viewProjection * item.toSpace * Vec4(item.box.min + Vec2(0.f, 1.f), 0.f, 1.f);
  if (a.w <= 1e-4f || b.w <= 1e-4f) return 0.f;
  return glm::distance(Vec2(a) / a.w * 0.5f * screen, Vec2(b) / b.w * 0.5f * screen);
}

// The state of both flat passes, the world's effects and the interface. Software GL builds a
// shader once for each state it is drawn with: the interface is drawn with the effects' depth
// test too (and at depth 0, where the test always passes), so the two share one build and the
// battle's first spark or health bar does not stall a frame building its own.
void flatPassOn() {
  const Api& a = api();
  a.Enable(BLEND);
  // The destination keeps alpha 1, so read-back pixels are never see-through.
  a.BlendFuncSeparate(SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA);
  a.Disable(CULL_FACE);
  a.Enable(DEPTH_TEST);
  a.DepthFunc(LEQUAL);
  a.DepthMask(FALSE);
}

void flatPassOff() {
  api().DepthMask(TRUE);
  api().Disable(BLEND);
}

}  // namespace

void Renderer::drawEffects(Scene& scene, const CameraView& camera) {
  Gl& g = *gl_;
  flatPassOn();
  FlatBatch& batch = *g.flatBatch;
  batch.begin(g.flat, FrameTargets::flipY() * camera.viewProjection(), &stats_.drawCalls);
  // Lines and particles are plain data on their components: one walk finds them.
  const Vec3 right = camera.rotation * Vec3(1, 0, 0), up = camera.rotation * Vec3(0, 1, 0);
  scene.visit(false, [&](const GameObject& o) {
    for (const auto& c : o.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
        const std::vector<Vec3> points = line->worldPositions();
        if (line->glowWidth > 0.f) paintLine(points, line->glowWidth, line->glowColor, camera.position, batch);
        paintLine(points, line->width, line->color, camera.position, batch);
      } else if (auto* particles = dynamic_cast<const ParticleSystem*>(c.get()))
        paintParticles(*particles, quality_.particleDensity, right, up, batch);
    }
    return true;
  });
  // World labels and world-space canvases, with the scene's depth so the world hides them.
  if (UiSystem* ui = scene.engine().module<UiSystem>()) {
    const Vec2 screen(float(scene.engine().screen().width), float(scene.engine().screen().height));
    const UiDrawList& world = ui->worldDraw();
    for (const UiDrawItem& item : world.items()) {
      if (!item.worldSpace) continue;
      if (item.kind == UiDrawItem::Kind::Quads)
        batch.quads(std::span(world.quads()).subspan(item.quadBegin, item.quadEnd - item.quadBegin));
      else if (item.kind == UiDrawItem::Kind::Image)
        paintImage(item, batch);
      else if (const float ppu = worldPixelsPerUnit(item, camera.viewProjection(), screen); ppu > 0.f)
        paintText(item, g.atlas, ppu, batch);
    }
  }
  if (warm_ == Warm::Instanced) batch.warmInstanced();
  batch.end();
  flatPassOff();
}

void Renderer::drawWorld(Scene& scene) {
  Gl& g = *gl_;
  const Api& a = api();
  CameraView camera;
  const bool hasCamera = CameraView::ofScene(scene, camera);

  g.targets.bindScene();
  a.ClearColor(camera.background.r, camera.background.g, camera.background.b, 1.f);
  a.Clear(COLOR_BUFFER_BIT | DEPTH_BUFFER_BIT);
  if (!hasCamera) {
    // Without a world the world's warm-ups wait for a scene with one; the interface's need not.
    if (warm_ != Warm::None) warm_ = g.spritesToWarm.empty() ? Warm::None : Warm::Sprites;
    return;
  }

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
    g.shadowMap.begin();
    a.Enable(DEPTH_TEST);
    a.DepthFunc(LEQUAL);
    a.DepthMask(TRUE);
    a.Disable(CULL_FACE);  // thin shapes (planes, quads) cast from both sides
    a.Enable(POLYGON_OFFSET_FILL);
    a.PolygonOffset(1.5f, 3.f);
    g.shadow.use();
    a.UniformMatrix4fv(g.shadow.uniform("uLightViewProjection"), 1, FALSE, glm::value_ptr(lightViewProjection));
    std::size_t index = 0;
    for (const RenderBatcher::Batch& b : g.shadowBatcher.opaque()) {
      drawBatch(g.batchBuffers[1], index++, b, g.shadowBatcher.instances(), g.meshes);
      ++stats_.drawCalls;
      ++stats_.shadowDrawCalls;
    }
    a.Disable(POLYGON_OFFSET_FILL);
    g.targets.bindScene();
  }

  a.Enable(DEPTH_TEST);
  a.DepthFunc(LEQUAL);
  a.DepthMask(TRUE);
  a.Enable(CULL_FACE);
  a.CullFace(BACK);
  // Meshes are wound so that cross(b - a, c - a) points outward; in a left-handed world seen
  // through a left-handed projection that is clockwise on screen, and counter-clockwise in
  // the upside-down frame buffers.
  a.FrontFace(CCW);
  a.Disable(BLEND);
  g.lit.use();
  const Mat4 viewProjection = FrameTargets::flipY() * camera.viewProjection();
  a.UniformMatrix4fv(g.lit.uniform("uViewProjection"), 1, FALSE, glm::value_ptr(viewProjection));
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
  a.Uniform1i(g.lit.uniform("uShadowMap"), 1);
  a.ActiveTexture(TEXTURE0 + 1);
  a.BindTexture(TEXTURE_2D, shadows ? g.shadowMap.texture() : 0);
  a.ActiveTexture(TEXTURE0);
  // Unit 0 may still hold the depth texture a new shadow map was made with, which the next
  // plain sampler to read unit 0 must not get (WebGL rejects the draw).
  a.BindTexture(TEXTURE_2D, 0);

  std::size_t index = 0;
  for (const RenderBatcher::Batch& b : g.batcher.opaque()) {
    drawBatch(g.batchBuffers[0], index++, b, g.batcher.instances(), g.meshes);
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(b.count);
  }
  const bool warmTransparent = warm_ == Warm::Transparent && g.batcher.transparent().empty();
  if (!g.batcher.transparent().empty() || warmTransparent) {
    transparentDrawn_ = true;
    a.Enable(BLEND);
    // The destination keeps alpha 1, so read-back pixels are never see-through.
    a.BlendFuncSeparate(SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA);
    a.DepthMask(FALSE);
    for (const RenderBatcher::Batch& b : g.batcher.transparent()) {
      drawBatch(g.batchBuffers[0], index++, b, g.batcher.instances(), g.meshes);
      ++stats_.drawCalls;
      stats_.instances += static_cast<int>(b.count);
    }
    if (warmTransparent) {
      if (!g.warmInstance) {
        // Every vertex on one point: no triangle has area, so none has a fragment.
        DrawInstance nowhere;
        nowhere.model = Mat4(0.f);
        nowhere.model[3] = Vec4(0.f, 0.f, 0.f, 1.f);
        nowhere.color = Vec4(0.f);
        a.GenBuffers(1, &g.warmInstance);
        a.BindBuffer(ARRAY_BUFFER, g.warmInstance);
        a.BufferData(ARRAY_BUFFER, sizeof nowhere, &nowhere, STATIC_DRAW);
      }
      g.meshes.drawInstanced(builtinMesh(MeshShape::Box), g.warmInstance, 1);
    }
    a.DepthMask(TRUE);
    a.Disable(BLEND);
  }
  a.BindVertexArray(0);
  drawEffects(scene, camera);
}

void Renderer::endRender(Scene& scene) {
  if (!drawing_) return;
  Gl& g = *gl_;
  // The interface on top of the finished 3D picture, at the window's own resolution.
  if (UiSystem* ui = scene.engine().module<UiSystem>()) {
    g.targets.bindFinal();
    flatPassOn();
    const float w = float(g.targets.width()), h = float(g.targets.height());
    // Every point at the near plane, depth 0: the depth test passes whatever the world left.
    Mat4 toScreen = glm::orthoLH_NO(0.f, w, 0.f, h, -1.f, 1.f);
    toScreen[0][2] = toScreen[1][2] = toScreen[2][2] = 0.f;
    toScreen[3][2] = -1.f;
    FlatBatch& batch = *g.flatBatch;
    batch.begin(g.flat, FrameTargets::flipY() * toScreen, &stats_.drawCalls);
    auto paint = [&](const UiDrawItem& item) {
      if (item.worldSpace) return;
      if (item.kind == UiDrawItem::Kind::Image) {
        paintImage(item, batch);
      } else if (item.kind == UiDrawItem::Kind::Text) {
        // Screen items map box units to pixels; a canvas scaled to its reference size scales them.
        const float ppu = glm::length(Vec3(item.toSpace[1]));
        paintText(item, g.atlas, ppu, batch);
      }
    };
    for (const UiDrawItem& item : ui->screenDraw().items()) paint(item);
    for (const UiDrawItem& item : ui->guiItems()) paint(item);
    if (warm_ == Warm::Sprites) {
      batch.warmTextures(g.spritesToWarm);
      g.spritesToWarm.clear();
    }
    batch.end();
    flatPassOff();
  }
  g.targets.finalToWindow();
  frameDrawn_ = true;
  ++sceneFrames_;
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
