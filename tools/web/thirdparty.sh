#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, Bullet, stb) for WebAssembly from
# Debian's own source packages, each with its own build system, into a prefix cached outside the
# clone. Prints the prefix's path on the last line of its output.
#
# The prefix is keyed by the source versions (those of the desktop -dev packages, so both builds
# use the same libraries), the emscripten version and this script's own hash: a second run with
# the same key finds it and builds nothing. GLM and nlohmann-json are header-only; the prefix
# links their Debian headers in, never the rest of /usr/include (whose C library would shadow
# emscripten's).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's acorn lives there; the machine's node may not be Debian's
export EMCC_SKIP_SANITY_CHECK=1

sourceVersion() { dpkg-query -W -f='${source:Version}' "$1"; }
sdlVersion=$(sourceVersion libsdl2-dev)
mixerVersion=$(sourceVersion libsdl2-mixer-dev)
bulletVersion=$(sourceVersion libbullet-dev)
emccVersion=$(emcc --version | head -1 | awk '{print $NF == "()" ? $(NF-1) : $NF}')
scriptHash=$(sha256sum "$0" | cut -c1-10)
key="sdl2-${sdlVersion}_mixer-${mixerVersion}_bullet-${bulletVersion}_emcc-${emccVersion}_${scriptHash}"
key=${key//[^A-Za-z0-9._-]/_}
cacheRoot=${KEEPLINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keepline-web}
prefix="$cacheRoot/$key"

mkdir -p "$cacheRoot"
exec 9>"$cacheRoot/.lock"
flock 9  # two builds at once wait for each other rather than both building the prefix

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "thirdparty: building $key (once; later runs reuse it)" >&2
work="$cacheRoot/$key.work"
rm -rf "$work" "$prefix"  # a build that stopped half-way starts again
mkdir -p "$work/src" "$prefix/include" "$prefix/lib/pkgconfig"

(
  cd "$work/src"
  apt-get source --download-only -qq "libsdl2=$sdlVersion" "libsdl2-mixer=$mixerVersion" "bullet=$bulletVersion" >&2
  for dsc in *.dsc; do dpkg-source -x "$dsc" >/dev/null 2>&1 || { echo "thirdparty: cannot unpack $dsc" >&2; exit 1; }; done
)
srcOf() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

configure() {  # configure SOURCE BUILD [cmake options...]
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { tail -30 "$build.log" >&2; echo "thirdparty: configure of $src failed (log: $build.log)" >&2; exit 1; }
}
buildInstall() {
  cmake --build "$1" -j"$jobs" >>"$1.log" 2>&1 && cmake --install "$1" >>"$1.log" 2>&1 ||
    { tail -30 "$1.log" >&2; echo "thirdparty: build of $1 failed (log: $1.log)" >&2; exit 1; }
}

start=$SECONDS
# SDL2: static, no threads (a page without cross-origin isolation has no shared memory).
configure "$(srcOf libsdl2)" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
buildInstall "$work/sdl2"
echo "thirdparty: SDL2 done ($((SECONDS - start)) s)" >&2

# Bullet: single precision (as Debian's libbullet-dev), only the libraries.
configure "$(srcOf bullet)" "$work/bullet" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
buildInstall "$work/bullet"
echo "thirdparty: Bullet done ($((SECONDS - start)) s)" >&2

# SDL2_mixer: WAV only (every sound of the game is a WAV file).
configure "$(srcOf libsdl2-mixer)" "$work/mixer" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF
buildInstall "$work/mixer"
echo "thirdparty: SDL2_mixer done ($((SECONDS - start)) s)" >&2

# stb: Debian ships it as headers plus a native shared library; compile the parts the game uses.
ln -s /usr/include/stb "$prefix/include/stb"
ln -s /usr/include/glm "$prefix/include/glm"
ln -s /usr/include/nlohmann "$prefix/include/nlohmann"
emcc -O2 -c -x c "$here/stb.c" -I"$prefix/include/stb" -o "$work/stb.o"
emar rcs "$prefix/lib/libstb.a" "$work/stb.o"

# pkg-config files for the libraries whose static install writes none (or one that names
# no library file), so the game's own pkg_check_modules calls find them unchanged.
pc() {  # pc NAME VERSION CFLAGS LIBS
  printf 'prefix=%s\nName: %s\nDescription: %s for the web\nVersion: %s\nCflags: %s\nLibs: %s\n' \
    "$prefix" "$1" "$1" "$2" "$3" "$4" >"$prefix/lib/pkgconfig/$1.pc"
}
pc SDL2_mixer "${mixerVersion%%+*}" "-I\${prefix}/include/SDL2" "\${prefix}/lib/libSDL2_mixer.a"
pc stb "1" "-I\${prefix}/include/stb" "\${prefix}/lib/libstb.a"
[ -f "$prefix/lib/pkgconfig/bullet.pc" ] ||
  pc bullet "${bulletVersion%%+*}" "-I\${prefix}/include/bullet" \
    "\${prefix}/lib/libBulletDynamics.a \${prefix}/lib/libBulletCollision.a \${prefix}/lib/libLinearMath.a"

touch "$prefix/.complete"  # last: only a whole prefix counts
rm -rf "$work"
echo "thirdparty: done in $((SECONDS - start)) s" >&2
echo "$prefix"
