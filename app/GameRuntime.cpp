#include "app/GameRuntime.h"

#include "app/Run.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"

#include <filesystem>

namespace kl::app {

GameRuntime::GameRuntime(DataDirectory& data, Clipboard& clipboard, AudioBackend& audioBackend,
                         const std::string& contentRoot)
    : preferences(data),
      services(data, preferences, clipboard),
      audio(audioBackend),
      ui(engine),
      content(engine, contentRoot) {
  registerAllTypes();
  // Labels without a font of their own use the content's DejaVu Sans where it ships one.
  if (const std::string font = contentRoot + "/fonts/DejaVuSans.ttf"; std::filesystem::exists(font))
    Font::setFallbackFile(font);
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
  DiagnosticCapture layerProblems;
  if (!physics.setLayers(content.project().layers, "project.json: /layers")) {
    for (const std::string& l : layerProblems.lines()) problems += l + "\n";
    return false;
  }
  engine.setSceneSource(&content);
  return true;
}

}  // namespace kl::app
