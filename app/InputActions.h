#pragma once

namespace kl::app {

/// Defines the script actions that feed input: tap (through the main camera), drag and pinch.
/// They drive the engine's Input exactly as the platform does for a real finger.
void defineInputScriptActions();

}  // namespace kl::app
