#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace kl::gl {

namespace {

GLuint compile(GLenum stage, const std::string& source, std::string& log) {
  const Api& g = api();
  const GLuint s = g.CreateShader(stage);
  const char* text = source.c_str();
  g.ShaderSource(s, 1, &text, nullptr);
  g.CompileShader(s);
  GLint ok = 0;
  g.GetShaderiv(s, COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    g.GetShaderiv(s, INFO_LOG_LENGTH, &length);
    std::vector<char> info(static_cast<std::size_t>(length > 1 ? length : 1));
    g.GetShaderInfoLog(s, length, nullptr, info.data());
    log = info.data();
    g.DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) api().DeleteProgram(id_);
}

bool GlProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment, bool gles,
                      std::string& error) {
  const Api& g = api();
  const std::string prefix =
      gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
           : "#version 330 core\n";
  std::string log;
  const GLuint vs = compile(VERTEX_SHADER, prefix + std::string(vertex), log);
  if (!vs) {
    error = "shader '" + std::string(name) + "' (vertex): " + log;
    return false;
  }
  const GLuint fs = compile(FRAGMENT_SHADER, prefix + std::string(fragment), log);
  if (!fs) {
    g.DeleteShader(vs);
    error = "shader '" + std::string(name) + "' (fragment): " + log;
    return false;
  }
  id_ = g.CreateProgram();
  g.AttachShader(id_, vs);
  g.AttachShader(id_, fs);
  g.LinkProgram(id_);
  g.DeleteShader(vs);
  g.DeleteShader(fs);
  GLint ok = 0;
  g.GetProgramiv(id_, LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    g.GetProgramiv(id_, INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
    g.GetProgramInfoLog(id_, length, nullptr, text.data());
    error = "shader '" + std::string(name) + "' (link): " + text.data();
    return false;
  }
  return true;
}

void GlProgram::use() const { api().UseProgram(id_); }

GLint GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const GLint location = api().GetUniformLocation(id_, name);
  uniforms_.emplace(name, location);
  return location;
}

}  // namespace kl::gl
