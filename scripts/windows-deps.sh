# The Windows cross build's tools and libraries: Debian's MinGW-w64 and Wine from apt, and
# static libpng and libjpeg-turbo cross-built once from Debian's own source packages into a
# cache folder outside the repository. Sourced by the build and test scripts.

tundra_windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 dpkg-dev)
export TUNDRA_MINGW_PREFIX="${TUNDRA_MINGW_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tundra-reverb/mingw-x86_64}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tundra-reverb/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts when the prefix is first made: the tests need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
tundra_wine=/usr/lib/wine/wine64

tundra_wine_prefix() {
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    tundra_step "Preparing a Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$tundra_wine" wineboot --init > /dev/null 2>&1 || true
    /usr/lib/wine/wineserver64 --wait 2> /dev/null || true
}

# Wine's settings for windows on Xvfb, set once in the prefix. Without a window manager Wine
# waits seconds for each window it shows or hides to be managed; unmanaged windows come and go
# at once. JUCE 7.0.5 asks DXGI for the displays as windows come and go and does not check the
# answer: once under Xvfb Wine's DXGI refused (DXGI_ERROR_UNSUPPORTED) and the editor test's
# host crashed. Wine's Direct3D without OpenGL (renderer "gdi") asks nothing of the X server's GL.
tundra_wine_display_settings() {
    tundra_wine_setting 'X11 Driver' Managed N
    tundra_wine_setting Direct3D renderer gdi
    /usr/lib/wine/wineserver64 --wait 2> /dev/null || true
}

# One value under HKCU\Software\Wine in the prefix, written only while it is not there yet.
tundra_wine_setting() {
    local key=$1 name=$2 value=$3
    grep -q "\"$name\"=\"$value\"" "$WINEPREFIX/user.reg" 2> /dev/null && return 0
    "$tundra_wine" reg add "HKCU\\Software\\Wine\\$key" /v "$name" /d "$value" /f > /dev/null 2>&1 || true
}

# apt-get source needs source entries: derive them from the machine's own Debian list.
tundra_enable_deb_src() {
    local list=/etc/apt/sources.list.d/tundra-deb-src.sources
    [ -f "$list" ] && return 0
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$list"
    elif [ -f /etc/apt/sources.list ]; then
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/tundra-deb-src.list
        touch "$list"
    fi
    tundra_apt update
}

tundra_cross_build_library() {
    local source_package=$1 marker=$2
    shift 2
    [ -f "$TUNDRA_MINGW_PREFIX/$marker" ] && return 0
    local work
    work="$(mktemp -d)"
    (
        set -e
        cd "$work"
        # The newest source that a mirror actually serves (a security upload may lack its source).
        local version fetched=""
        for version in $(apt-cache showsrc "$source_package" | sed -n 's/^Version: //p' | sort -rV); do
            if apt-get source -qq "$source_package=$version" > fetch.log 2>&1; then fetched=$version; break; fi
        done
        [ -n "$fetched" ]
        local dir
        dir="$(find . -maxdepth 1 -mindepth 1 -type d | head -n 1)"
        tundra_step "Cross-building $source_package $fetched for Windows x64, once, into $TUNDRA_MINGW_PREFIX"
        cmake -S "$dir" -B build -DCMAKE_TOOLCHAIN_FILE="$tundra_root/cmake/toolchains/windows-x64-mingw.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$TUNDRA_MINGW_PREFIX" "$@" > configure.log 2>&1
        cmake --build build -j2 > build.log 2>&1
        cmake --install build > install.log 2>&1
        if [ "$source_package" = libjpeg-turbo ]; then
            # Installed with the library as Debian does; JUCE's loader includes it.
            cp "$dir/jpegint.h" "$TUNDRA_MINGW_PREFIX/include/"
        fi
    ) || { echo "Cross-building $source_package failed; logs in $work" >&2; return 1; }
    rm -rf "$work"
}

# JUCE includes jpeglib inside a namespace of its own after windows.h has declared boolean:
# declare it there too (the same type as Windows' own), not only when windows.h is absent.
# Only while unpatched: rewriting the header each run would rebuild JUCE's graphics module every time.
tundra_patch_jconfig() {
    local header="$TUNDRA_MINGW_PREFIX/include/jconfig.h"
    if grep -q '__RPCNDR_H__' "$header"; then
        perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif/$1/' "$header"
    fi
}

tundra_windows_deps() {
    tundra_install_missing "${tundra_windows_packages[@]}"
    if [ ! -f "$TUNDRA_MINGW_PREFIX/lib/libpng16.a" ] || [ ! -f "$TUNDRA_MINGW_PREFIX/lib/libjpeg.a" ]; then
        tundra_enable_deb_src
        mkdir -p "$TUNDRA_MINGW_PREFIX"
        tundra_cross_build_library libpng1.6 lib/libpng16.a -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
            -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DZLIB_USE_STATIC_LIBS=ON
        tundra_cross_build_library libjpeg-turbo lib/libjpeg.a -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
            -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    fi
    tundra_patch_jconfig
}
