#pragma once

namespace kl {

/// Registers the render module's component and asset types for content.
void registerRenderTypes();

}  // namespace kl
