/*
 * One list, KL_GL_FUNCTIONS, drives the whole table: Api expands it into a function pointer per
 * entry, and load() expands it again to look each one up by name. Adding a line to the list
 * therefore declares the function, loads it and makes it required. load() has to succeed before
 * anything calls through api(), because until then the pointers are null. The types and constants
 * are declared here under kl::gl, so no system GL header is needed.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The GL entry points the renderer uses, loaded at run time through the platform's
// GetProcAddress, so that the same code serves OpenGL 3.3 core and OpenGL ES 3.0 and nothing
// links against libGL. Only the subset both APIs share is listed.

namespace kl::gl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLintptr = std::ptrdiff_t;
using GLsizeiptr = std::ptrdiff_t;

// A platform header that defines FALSE, TRUE or NO_ERROR as macros, as windows.h does, must not
// come before this one, or these names are replaced.
inline constexpr GLenum NO_ERROR = 0, FALSE = 0, TRUE = 1, NONE = 0;
// Values for the first argument of the draw calls. TRIANGLES takes three vertices per triangle, so
// a count of 36 draws 12.
inline constexpr GLenum TRIANGLES = 0x0004, LINES = 0x0001;
// Bits for one Clear or BlitFramebuffer call, to be joined with |: both together are 0x4100.
inline constexpr GLenum DEPTH_BUFFER_BIT = 0x0100, COLOR_BUFFER_BIT = 0x4000;
// LEQUAL also serves as the shadow map's comparison: a point passes when its depth is not beyond
// the stored one.
inline constexpr GLenum LEQUAL = 0x0203, LESS = 0x0201;
// Blend factors. With SRC_ALPHA and ONE_MINUS_SRC_ALPHA, an alpha of 0.25 gives a quarter of the
// new colour and three quarters of the old.
inline constexpr GLenum SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303, ONE = 1, ZERO = 0;
// FRONT and BACK go to CullFace, CW and CCW to FrontFace. Winding is judged on screen, so a
// projection that mirrors one axis swaps the two.
inline constexpr GLenum FRONT = 0x0404, BACK = 0x0405, CW = 0x0900, CCW = 0x0901;
// Switches for Enable and Disable. SCISSOR_TEST limits Clear as well as drawing, so leaving it on
// clears only part of a target.
inline constexpr GLenum CULL_FACE = 0x0B44, DEPTH_TEST = 0x0B71, BLEND = 0x0BE2, SCISSOR_TEST = 0x0C11;
// PolygonOffset values have no effect on filled triangles until this is enabled.
inline constexpr GLenum POLYGON_OFFSET_FILL = 0x8037;
// GL pads rows to 4 bytes by default: a one-byte image 5 pixels wide is read as 8 bytes per row,
// so tightly packed rows need an alignment of 1.
inline constexpr GLenum UNPACK_ALIGNMENT = 0x0CF5, PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum TEXTURE_2D = 0x0DE1;
// UNSIGNED_INT is the type ES 3.0 pairs with DEPTH_COMPONENT24, and it must match even when
// TexImage2D gets no data.
inline constexpr GLenum UNSIGNED_BYTE = 0x1401, UNSIGNED_INT = 0x1405, FLOAT = 0x1406;
// BGRA is core in desktop GL but an extension in ES, so code using it must know which context is
// running.
inline constexpr GLenum DEPTH_COMPONENT = 0x1902, RED = 0x1903, RGBA = 0x1908, RGB = 0x1907, BGRA = 0x80E1;
// Names for GetString, whose result belongs to the driver and must not be freed.
inline constexpr GLenum VENDOR = 0x1F00, RENDERER = 0x1F01, VERSION = 0x1F02;
// LINEAR_MIPMAP_LINEAR is valid only for shrinking and needs a full mip chain; without one the
// texture is incomplete and does not sample as intended.
inline constexpr GLenum NEAREST = 0x2600, LINEAR = 0x2601, LINEAR_MIPMAP_LINEAR = 0x2703;
// The default shrinking filter uses mipmaps, so a texture with level 0 alone must set
// TEXTURE_MIN_FILTER, as ShadowMap::ensure does.
inline constexpr GLenum TEXTURE_MAG_FILTER = 0x2800, TEXTURE_MIN_FILTER = 0x2801;
// CLAMP_TO_EDGE keeps filter taps near a border from picking up texels of the opposite side.
inline constexpr GLenum TEXTURE_WRAP_S = 0x2802, TEXTURE_WRAP_T = 0x2803, CLAMP_TO_EDGE = 0x812F, REPEAT = 0x2901;
// ActiveTexture takes TEXTURE0 + i, but a sampler uniform takes plain i: unit 2 is TEXTURE0 + 2 in
// one call and 2 in the other.
inline constexpr GLenum TEXTURE0 = 0x84C0;
// With the comparison on, a read returns a pass share instead of a depth, and the shader has to
// use a sampler2DShadow.
inline constexpr GLenum TEXTURE_COMPARE_MODE = 0x884C, TEXTURE_COMPARE_FUNC = 0x884D, COMPARE_REF_TO_TEXTURE = 0x884E;
// A vertex array remembers its ELEMENT_ARRAY_BUFFER binding. ARRAY_BUFFER is not remembered;
// VertexAttribPointer records whichever buffer is bound at that moment.
inline constexpr GLenum ARRAY_BUFFER = 0x8892, ELEMENT_ARRAY_BUFFER = 0x8893;
// Usage hints for BufferData: they may change speed, not what is drawn.
inline constexpr GLenum STREAM_DRAW = 0x88E0, STATIC_DRAW = 0x88E4, DYNAMIC_DRAW = 0x88E8;
inline constexpr GLenum FRAGMENT_SHADER = 0x8B30, VERTEX_SHADER = 0x8B31;
// INFO_LOG_LENGTH counts the closing zero and is 0 when there is no log.
inline constexpr GLenum COMPILE_STATUS = 0x8B81, LINK_STATUS = 0x8B82, INFO_LOG_LENGTH = 0x8B84;
// Sized formats for the texture's own storage. R8 has red alone; green and blue read as 0 and
// alpha as 1.
inline constexpr GLenum R8 = 0x8229, RGBA8 = 0x8058, DEPTH_COMPONENT24 = 0x81A6;
// Binding FRAMEBUFFER sets both the read and the draw target. BlitFramebuffer copies from the one
// to the other, so a copy binds them separately.
inline constexpr GLenum READ_FRAMEBUFFER = 0x8CA8, DRAW_FRAMEBUFFER = 0x8CA9, FRAMEBUFFER = 0x8D40;
// A renderbuffer cannot be sampled by a shader; its pixels reach a texture through a blit.
inline constexpr GLenum RENDERBUFFER = 0x8D41, FRAMEBUFFER_COMPLETE = 0x8CD5;
inline constexpr GLenum COLOR_ATTACHMENT0 = 0x8CE0, DEPTH_ATTACHMENT = 0x8D00;
// Limits to ask GetIntegerv for before choosing a size or sample count, since they differ between
// drivers.
inline constexpr GLenum MAX_SAMPLES = 0x8D57, MAX_TEXTURE_SIZE = 0x0D33;

// X(name, return type, parameters)
// clang-format off
#define KL_GL_FUNCTIONS(X)                                                                          \
  X(GetError, GLenum, (void))                                                                       \
  X(GetString, const GLubyte*, (GLenum))                                                            \
  X(GetIntegerv, void, (GLenum, GLint*))                                                            \
  X(Enable, void, (GLenum))                                                                         \
  X(Disable, void, (GLenum))                                                                        \
  X(Viewport, void, (GLint, GLint, GLsizei, GLsizei))                                               \
  X(Scissor, void, (GLint, GLint, GLsizei, GLsizei))                                                \
  X(ClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
  X(Clear, void, (GLbitfield))                                                                      \
  X(DepthFunc, void, (GLenum))                                                                      \
  X(DepthMask, void, (GLboolean))                                                                   \
  X(CullFace, void, (GLenum))                                                                       \
  X(FrontFace, void, (GLenum))                                                                      \
  X(BlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum))                                      \
  X(PolygonOffset, void, (GLfloat, GLfloat))                                                        \
  X(PixelStorei, void, (GLenum, GLint))                                                             \
  X(GenBuffers, void, (GLsizei, GLuint*))                                                           \
  X(DeleteBuffers, void, (GLsizei, const GLuint*))                                                  \
  X(BindBuffer, void, (GLenum, GLuint))                                                             \
  X(BufferData, void, (GLenum, GLsizeiptr, const void*, GLenum))                                    \
  X(BufferSubData, void, (GLenum, GLintptr, GLsizeiptr, const void*))                               \
  X(GenVertexArrays, void, (GLsizei, GLuint*))                                                      \
  X(DeleteVertexArrays, void, (GLsizei, const GLuint*))                                             \
  X(BindVertexArray, void, (GLuint))                                                                \
  X(EnableVertexAttribArray, void, (GLuint))                                                        \
  X(DisableVertexAttribArray, void, (GLuint))                                                       \
  X(VertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))            \
  X(VertexAttribDivisor, void, (GLuint, GLuint))                                                    \
  X(VertexAttrib4f, void, (GLuint, GLfloat, GLfloat, GLfloat, GLfloat))                             \
  X(CreateShader, GLuint, (GLenum))                                                                 \
  X(ShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*))                      \
  X(CompileShader, void, (GLuint))                                                                  \
  X(GetShaderiv, void, (GLuint, GLenum, GLint*))                                                    \
  X(GetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*))                                   \
  X(DeleteShader, void, (GLuint))                                                                   \
  X(CreateProgram, GLuint, (void))                                                                  \
  X(AttachShader, void, (GLuint, GLuint))                                                           \
  X(LinkProgram, void, (GLuint))                                                                    \
  X(GetProgramiv, void, (GLuint, GLenum, GLint*))                                                   \
  X(GetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*))                                  \
  X(UseProgram, void, (GLuint))                                                                     \
  X(DeleteProgram, void, (GLuint))                                                                  \
  X(GetUniformLocation, GLint, (GLuint, const GLchar*))                                             \
  X(Uniform1i, void, (GLint, GLint))                                                                \
  X(Uniform1f, void, (GLint, GLfloat))                                                              \
  X(Uniform2f, void, (GLint, GLfloat, GLfloat))                                                     \
  X(Uniform3f, void, (GLint, GLfloat, GLfloat, GLfloat))                                            \
  X(Uniform4f, void, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                   \
  X(UniformMatrix4fv, void, (GLint, GLsizei, GLboolean, const GLfloat*))                            \
  X(GenTextures, void, (GLsizei, GLuint*))                                                          \
  X(DeleteTextures, void, (GLsizei, const GLuint*))                                                 \
  X(BindTexture, void, (GLenum, GLuint))                                                            \
  X(ActiveTexture, void, (GLenum))                                                                  \
  X(TexImage2D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(TexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
  X(TexParameteri, void, (GLenum, GLenum, GLint))                                                   \
  X(GenerateMipmap, void, (GLenum))                                                                 \
  X(GenFramebuffers, void, (GLsizei, GLuint*))                                                      \
  X(DeleteFramebuffers, void, (GLsizei, const GLuint*))                                             \
  X(BindFramebuffer, void, (GLenum, GLuint))                                                        \
  X(FramebufferTexture2D, void, (GLenum, GLenum, GLenum, GLuint, GLint))                            \
  X(FramebufferRenderbuffer, void, (GLenum, GLenum, GLenum, GLuint))                                \
  X(CheckFramebufferStatus, GLenum, (GLenum))                                                       \
  X(GenRenderbuffers, void, (GLsizei, GLuint*))                                                     \
  X(DeleteRenderbuffers, void, (GLsizei, const GLuint*))                                            \
  X(BindRenderbuffer, void, (GLenum, GLuint))                                                       \
  X(RenderbufferStorageMultisample, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei))              \
  X(BlitFramebuffer, void, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum)) \
  X(ReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                      \
  X(DrawBuffers, void, (GLsizei, const GLenum*))                                                    \
  X(ReadBuffer, void, (GLenum))                                                                     \
  X(DrawArrays, void, (GLenum, GLint, GLsizei))                                                     \
  X(DrawArraysInstanced, void, (GLenum, GLint, GLsizei, GLsizei))
// clang-format on

/// The loaded entry points: `gl::api().DrawArrays(...)`.
struct Api {
// Turns X(Enable, void, (GLenum)) into a member void(*Enable)(GLenum). The null start value is
// what the destructors test to see whether GL was ever loaded.
#define KL_GL_MEMBER(name, ret, params) ret(*name) params = nullptr;
  KL_GL_FUNCTIONS(KL_GL_MEMBER)
#undef KL_GL_MEMBER
};

using ProcLoader = void* (*)(const char* name);

/// Loads every entry point; false with the first missing name in `error`.
bool load(ProcLoader loader, std::string& error);
// Refers to the one shared table, so a reference taken earlier sees the pointers once load()
// succeeds.
const Api& api();

}  // namespace kl::gl
