#pragma once

namespace kl {

/// Registers the interface's component types and the "sprite" and "font" resource loaders
/// for content. Call once at start-up (repeating it is harmless).
void registerUiTypes();

}  // namespace kl
