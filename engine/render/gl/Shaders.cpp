/*
 * Holds the GLSL for three programs: lit meshes, their depth seen from the light, and flat unlit
 * drawing. The shadow pair fills the depth map that the lit pair then compares against, so both
 * must be given the same light matrix. The sources have no #version line, since GlProgram::compile
 * puts one in front. Attribute locations are fixed in the text and must agree with the vertex
 * arrays that feed them.
 */
#include "engine/render/gl/Shaders.h"

namespace kl::gl::shaders {

// Normals go through the inverse transpose, which keeps them perpendicular under uneven scaling
// but needs a matrix that can be inverted. vShadow is not divided by w, which holds because the
// light's projection is orthographic.
const std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aGlow;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;
out vec3 vNormal;
out vec4 vColor;
out vec4 vGlow;
out vec3 vShadow;
out float vViewDepth;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vNormal = normalize(transpose(inverse(mat3(model))) * aNormal);
  vColor = aColor;
  vGlow = aGlow;
  // Pushing the look-up point out along the normal keeps lit faces free of shadow acne.
  vec4 s = uLightViewProjection * (world + vec4(vNormal * uShadowNormalOffset, 0.0));
  vShadow = s.xyz * 0.5 + 0.5;
  gl_Position = uViewProjection * world;
}
)";

// With 3 taps per side mid is 1, so the offsets are -1, 0 and 1 texels. If 6 of the 9 samples
// pass, sunlight() gives 0.67, and a shadow strength of 0.6 leaves 0.8 of the sun. Points outside
// the map count as lit, and faces turned away skip the look-up because their diffuse term is 0
// anyway.
const std::string_view kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec4 vGlow;
in vec3 vShadow;
uniform vec3 uLightDirection;  // toward the light
uniform vec3 uLightColor;      // linear, times intensity
uniform vec3 uAmbient;         // linear
uniform float uShadowStrength;
uniform int uShadowTaps;       // taps per side; 0: no shadows
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

float sunlight() {
  if (uShadowTaps == 0 || vGlow.a < 0.5) return 1.0;
  if (vShadow.x <= 0.0 || vShadow.x >= 1.0 || vShadow.y <= 0.0 || vShadow.y >= 1.0 || vShadow.z >= 1.0) return 1.0;
  // Percentage-closer filtering over taps x taps hardware-filtered samples: soft edges.
  float sum = 0.0;
  float mid = float(uShadowTaps - 1) * 0.5;
  for (int y = 0; y < uShadowTaps; ++y)
    for (int x = 0; x < uShadowTaps; ++x) {
      vec2 offset = (vec2(float(x), float(y)) - mid) * uShadowTexel;
      sum += texture(uShadowMap, vec3(vShadow.xy + offset, vShadow.z - 0.0008));
    }
  return sum / float(uShadowTaps * uShadowTaps);
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColor;
  float diffuse = max(dot(n, uLightDirection), 0.0);
  float lit = diffuse > 0.0 ? sunlight() : 1.0;
  // Hemisphere fill: full sky colour on faces turned up, less on faces turned down.
  vec3 ambient = uAmbient * (0.7 + 0.3 * n.y);
  vec3 light = ambient + uLightColor * diffuse * (1.0 - uShadowStrength * (1.0 - lit));
  vec3 color = toLinear(base.rgb) * light + toLinear(vGlow.rgb);
  fragColor = vec4(pow(color, vec3(1.0 / 2.2)), base.a);
}
)";

// Uses the same locations as the lit shader, so the vertex arrays of MeshCache serve both passes.
const std::string_view kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

// Empty because depth is written without it and the shadow target has no colour buffer.
const std::string_view kShadowFragment = R"(
void main() {}
)";

// For an instance with aOrigin.w 0.25, the corner at x = 1 lands a quarter of the way along
// aRight, at full height. vUv is not shortened with it.
const std::string_view kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
// Instanced rectangles (uInstanced 1): aPosition.xy is a corner of the unit quad, the rest
// comes per instance: the lower-left corner with the share filled in w, and the two edges.
layout(location = 3) in vec4 aOrigin;
layout(location = 4) in vec3 aRight;
layout(location = 5) in vec3 aUp;
uniform mat4 uMatrix;
uniform int uInstanced;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  vec3 p = aPosition;
  if (uInstanced == 1) p = aOrigin.xyz + aRight * (aPosition.x * aOrigin.w) + aUp * aPosition.y;
  gl_Position = uMatrix * vec4(p, 1.0);
}
)";

// For the dot, vUv runs from 0 to 1 across the quad: the centre has length 0 and full alpha, the
// middle of an edge has length 1 and alpha 0. Fading starts at 0.55.
const std::string_view kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uTexture;  // sprites (and plain white)
uniform sampler2D uGlyphs;   // the glyph atlas, on a unit of its own
out vec4 fragColor;
// Each sampler is read at one place only: software GL builds the shader once per kind of
// texture bound to each sampler and inlines every read, so one atlas unit beside one sprite
// unit makes every interface draw the same build.
void main() {
  if (uMode == 1)
    fragColor = texture(uTexture, vUv) * vColor;
  else if (uMode == 2)
    fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
  else if (uMode == 3)
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, length(vUv * 2.0 - 1.0))));
  else
    fragColor = vColor;
}
)";

}  // namespace kl::gl::shaders
