/*
 * Looks up the listed GL functions by name and keeps them in one shared table.
 */
#include "engine/render/gl/GlApi.h"

namespace kl::gl {

namespace {
Api loaded;
}

bool load(ProcLoader loader, std::string& error) {
  // Filled on the side, so a failed load leaves the shared table as it was.
  Api a;
#define KL_GL_LOAD(name, ret, params)                           \
  a.name = reinterpret_cast<ret(*) params>(loader("gl" #name)); \
  if (!a.name) {                                                \
    error = "the GL driver has no gl" #name;                    \
    return false;                                               \
  }
  KL_GL_FUNCTIONS(KL_GL_LOAD)
#undef KL_GL_LOAD
  loaded = a;
  return true;
}

const Api& api() { return loaded; }

}  // namespace kl::gl
