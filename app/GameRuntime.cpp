/*
 * Assembles the engine, its modules and the content database, then brings the project in as a
 * second step that can fail with messages. The constructor registers the types and modules;
 * loadProject then fills the content, passes its layers to physics and only at the end hands the
 * content to the engine as scene source.
 */
#include "app/GameRuntime.h"

#include "app/Run.h"
#include "engine/content/ContentPrefetch.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"

#include <filesystem>

namespace kl::app {

namespace {

// Labels without a font of their own use the content's DejaVu Sans where it ships one.
std::string fallbackFont(const std::string& contentRoot) {
  const std::string font = contentRoot + "/fonts/DejaVuSans.ttf";
  std::error_code ec;
  // A path that cannot be examined gives an empty string too, which both callers take as no
  // fallback font.
  return std::filesystem::is_regular_file(font, ec) ? font : std::string();
}

}  // namespace

void GameRuntime::prefetchScene(const std::string& contentRoot, int scene) {
  std::vector<std::string> also;
  if (std::string font = fallbackFont(contentRoot); !font.empty()) also.push_back(std::move(font));
  prefetch::start(contentRoot, scene, also);
}

GameRuntime::GameRuntime(DataDirectory& data, Clipboard& clipboard, AudioBackend& audioBackend,
                         const std::string& contentRoot)
    : preferences(data),
      services(data, preferences, clipboard),
      audio(audioBackend),
      ui(engine),
      content(engine, contentRoot) {
  registerAllTypes();
  if (std::string font = fallbackFont(contentRoot); !font.empty()) Font::setFallbackFile(std::move(font));
  engine.addModule(services);
  engine.addModule(physics);
  engine.addModule(audio);
  engine.addModule(ui);
}

bool GameRuntime::loadProject(std::string& problems) {
  ContentErrors errors;
  if (!content.loadProject(errors)) {
    problems += errors.text();
    return false;
  }
  // Made before setLayers, which returns only a bool: the diagnostics given meanwhile are gathered
  // here and become the lines of `problems`.
  DiagnosticCapture layerProblems;
  if (!physics.setLayers(content.project().layers, "project.json: /layers")) {
    for (const std::string& l : layerProblems.lines()) problems += l + "\n";
    return false;
  }
  engine.setSceneSource(&content);
  return true;
}

}  // namespace kl::app
