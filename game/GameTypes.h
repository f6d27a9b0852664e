#pragma once

/// Registers every game component and data asset with the engine's type registry.
void registerGameTypes();
