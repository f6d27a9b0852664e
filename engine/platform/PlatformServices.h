#pragma once

#include "engine/core/Engine.h"

namespace kl {

class Clipboard;
class DataDirectory;
class Preferences;

/// What game code reaches of the platform beyond input: the data directory, the preferences
/// store and the clipboard. The app makes the platform's own implementations (SDL or headless)
/// and adds this module to the engine, so a component finds them with
///   engine().module<PlatformServices>()->preferences()
/// Quitting is Engine::requestQuit(). The referenced objects must outlive the module.
class PlatformServices : public EngineModule {
 public:
  PlatformServices(DataDirectory& data, Preferences& prefs, Clipboard& clipboard)
      : data_(&data), prefs_(&prefs), clipboard_(&clipboard) {}

  DataDirectory& dataDirectory() const { return *data_; }
  Preferences& preferences() const { return *prefs_; }
  Clipboard& clipboard() const { return *clipboard_; }

 private:
  DataDirectory* data_;
  Preferences* prefs_;
  Clipboard* clipboard_;
};

}  // namespace kl
