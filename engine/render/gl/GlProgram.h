#pragma once

#include "engine/render/gl/GlApi.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kl::gl {

/// A linked shader program. Sources are written once for both APIs: build() puts the
/// #version line (and ES precision) of the running context in front of them.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; false with the driver's log (and which stage failed) in `error`.
  bool build(std::string_view name, std::string_view vertex, std::string_view fragment, bool gles, std::string& error);
  /// build() in two steps, so that a set of programs can have all its stages compiled before
  /// any is linked (a driver may compile in the background until the link needs the result).
  /// compile() hands the stages to the driver; link() links them and reports a failure of
  /// either step, false with the log in `error`.
  void compile(std::string_view name, std::string_view vertex, std::string_view fragment, bool gles);
  bool link(std::string& error);
  void use() const;
  /// Uniform location by name (-1 when the driver optimised it away; setting -1 is a no-op).
  GLint uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  GLuint vertex_ = 0, fragment_ = 0;  // compiled, not yet linked
  std::string name_;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace kl::gl
