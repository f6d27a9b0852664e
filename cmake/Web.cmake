# The browser build (configured through emcmake by scripts/web): the same engine and game for
# WebAssembly and WebGL 2. The libraries come from the prefix tools/web/thirdparty.sh builds;
# SDL2, SDL2_mixer, Bullet and stb are found there by the usual pkg_check_modules calls (scripts/web
# points PKG_CONFIG_LIBDIR at it), the header-only GLM and nlohmann-json from its include folder.
set(KEEPLINE_WEB_PREFIX "" CACHE PATH "The prefix tools/web/thirdparty.sh built")
if(NOT IS_DIRECTORY "${KEEPLINE_WEB_PREFIX}/include")
  message(FATAL_ERROR "KEEPLINE_WEB_PREFIX must name the prefix of tools/web/thirdparty.sh (build with scripts/web)")
endif()
foreach(lib nlohmann_json::nlohmann_json glm::glm)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KEEPLINE_WEB_PREFIX}/include")
endforeach()

# Emscripten's libc++ keeps the coroutine library in std::experimental (web-include/coroutine);
# the scheduler's symmetric transfer needs WebAssembly tail calls (Chrome 112, Safari 18.2).
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option)
add_link_options(-fexceptions -mtail-call)
list(APPEND CMAKE_FIND_ROOT_PATH ${KEEPLINE_WEB_PREFIX})  # pkg_check_modules looks for the library files there
