#include "app/GameRuntime.h"

#include "app/Run.h"
#include "engine/core/Log.h"

namespace kl::app {

GameRuntime::GameRuntime(DataDirectory& data, Clipboard& clipboard, AudioBackend& audioBackend,
                         const std::string& contentRoot)
    : preferences(data),
      services(data, preferences, clipboard),
      audio(audioBackend),
      ui(engine),
      content(engine, contentRoot) {
  registerAllTypes();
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
