# The Windows cross build's tools and libraries: Debian's MinGW-w64 and Wine from apt, and
# static libpng and libjpeg-turbo cross-built once from Debian's own source packages
# (scripts/source-libraries.sh). Sourced by the build and test scripts.

tundra_windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 dpkg-dev)
export TUNDRA_MINGW_PREFIX="${TUNDRA_MINGW_PREFIX:-$tundra_cache/mingw-x86_64}"
export WINEPREFIX="${WINEPREFIX:-$tundra_cache/wine}"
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
    local windows="for Windows x64" toolchain="-DCMAKE_TOOLCHAIN_FILE=$tundra_root/cmake/toolchains/windows-x64-mingw.cmake"
    tundra_build_source_library "$windows" "$TUNDRA_MINGW_PREFIX" libpng1.6 lib/libpng16.a "$toolchain" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DZLIB_USE_STATIC_LIBS=ON
    tundra_build_source_library "$windows" "$TUNDRA_MINGW_PREFIX" libjpeg-turbo lib/libjpeg.a "$toolchain" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    tundra_patch_jconfig
}
