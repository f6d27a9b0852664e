/*
 * Turns a pair of shader sources into a linked program and looks up its uniforms. compile() gives
 * both stages to the driver without asking for the outcome; link() then collects compile errors,
 * joins the stages and drops them. use() and uniform() need a link() that succeeded.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace kl::gl {

namespace {

GLuint compileStage(GLenum stage, const std::string& source) {
  const Api& g = api();
  const GLuint s = g.CreateShader(stage);
  const char* text = source.c_str();
  // With no lengths given, GL reads up to the closing zero, which c_str() guarantees.
  g.ShaderSource(s, 1, &text, nullptr);
  g.CompileShader(s);
  return s;
}

// The stage's compile log when it failed, else empty.
std::string compileFailure(GLuint s) {
  const Api& g = api();
  GLint ok = 0;
  g.GetShaderiv(s, COMPILE_STATUS, &ok);
  if (ok) return {};
  GLint length = 0;
  g.GetShaderiv(s, INFO_LOG_LENGTH, &length);
  // At least one zeroed byte, so the text is terminated even when the driver reports length 0.
  std::vector<char> info(static_cast<std::size_t>(length > 1 ? length : 1));
  g.GetShaderInfoLog(s, length, nullptr, info.data());
  // An empty result means success to link(), so a failure without a log must still return words.
  return info.data()[0] ? std::string(info.data()) : std::string("failed without a log");
}

}  // namespace

GlProgram::~GlProgram() {
  const Api& g = api();
  // Null when GL was never loaded, and then there are no objects to free.
  if (!g.DeleteShader) return;
  if (vertex_) g.DeleteShader(vertex_);
  if (fragment_) g.DeleteShader(fragment_);
  if (id_) g.DeleteProgram(id_);
}

bool GlProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment, bool gles,
                      std::string& error) {
  compile(name, vertex, fragment, gles);
  return link(error);
}

void GlProgram::compile(std::string_view name, std::string_view vertex, std::string_view fragment, bool gles) {
  const std::string prefix =
      gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
           : "#version 330 core\n";
  name_ = name;
  // GLSL wants #version first, so the prefix goes ahead of the source.
  vertex_ = compileStage(VERTEX_SHADER, prefix + std::string(vertex));
  fragment_ = compileStage(FRAGMENT_SHADER, prefix + std::string(fragment));
}

bool GlProgram::link(std::string& error) {
  const Api& g = api();
  // Asking for a stage's status waits for its compile: only now, after every stage was handed over.
  for (auto [stage, what] : {std::pair{&vertex_, "vertex"}, std::pair{&fragment_, "fragment"}}) {
    const std::string log = *stage ? compileFailure(*stage) : std::string("was never compiled");
    if (!log.empty()) {
      error = "shader '" + name_ + "' (" + what + "): " + log;
      return false;
    }
  }
  id_ = g.CreateProgram();
  g.AttachShader(id_, vertex_);
  g.AttachShader(id_, fragment_);
  g.LinkProgram(id_);
  // Attached shaders are only marked here; GL frees them together with the program.
  g.DeleteShader(vertex_);
  g.DeleteShader(fragment_);
  vertex_ = fragment_ = 0;
  GLint ok = 0;
  g.GetProgramiv(id_, LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    g.GetProgramiv(id_, INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
    g.GetProgramInfoLog(id_, length, nullptr, text.data());
    error = "shader '" + name_ + "' (link): " + text.data();
    return false;
  }
  return true;
}

void GlProgram::use() const { api().UseProgram(id_); }

GLint GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const GLint location = api().GetUniformLocation(id_, name);
  // A location of -1 is kept too, so an absent name asks the driver only once.
  uniforms_.emplace(name, location);
  return location;
}

}  // namespace kl::gl
