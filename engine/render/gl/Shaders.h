#pragma once

#include <string_view>

// The shader sources, one set for OpenGL 3.3 core and OpenGL ES 3.0 (GlProgram adds the
// #version line). Colours are authored in sRGB; lighting happens in linear light.

namespace kl::gl::shaders {

// Instanced, lit, shadowed meshes. Attributes: 0 position, 1 normal, 2 uv; per instance
// 3-6 model matrix columns, 7 colour, 8 glow rgb + receives-shadows flag.
extern const std::string_view kLitVertex;
extern const std::string_view kLitFragment;
// Depth only, from the light.
extern const std::string_view kShadowVertex;
extern const std::string_view kShadowFragment;
// Unlit coloured and textured triangles (interface, text, lines, particles). Attributes:
// 0 position, 1 uv, 2 colour. uMode: 0 colour, 1 texture x colour, 2 glyph coverage x colour,
// 3 a soft round dot (particles).
extern const std::string_view kFlatVertex;
extern const std::string_view kFlatFragment;

}  // namespace kl::gl::shaders
