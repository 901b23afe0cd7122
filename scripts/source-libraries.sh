# Static libraries built once from Debian's own source packages into a cache folder outside the
# repository: for the Windows cross build (Debian ships no MinGW libpng or libjpeg) and, built
# position-independent, for the Linux plug-ins (Debian's static libpng, libjpeg and zlib are not,
# and a shared object cannot take them). Sourced by scripts/deps.sh.

tundra_cache="${XDG_CACHE_HOME:-$HOME/.cache}/tundra-reverb"
export TUNDRA_PIC_PREFIX="${TUNDRA_PIC_PREFIX:-$tundra_cache/linux-x86_64-pic}"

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

# Builds a Debian source package with CMake and installs it into a prefix, unless the marker file
# is there already; with --configure first, by the package's configure script instead.
# Usage: tundra_build_source_library <what for> <prefix> <source package> <marker> [--configure] [options...]
tundra_build_source_library() {
    local purpose=$1 prefix=$2 source_package=$3 marker=$4
    shift 4
    [ -f "$prefix/$marker" ] && return 0
    tundra_enable_deb_src
    mkdir -p "$prefix"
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
        tundra_step "Building $source_package $fetched $purpose, once, into $prefix"
        if [ "${1:-}" = --configure ]; then
            # Debian's zlib source lacks files its CMake build names: its own configure script.
            shift
            (cd "$dir" && ./configure --prefix="$prefix" "$@" > ../configure.log 2>&1 \
                && make -j2 > ../build.log 2>&1 && make install > ../install.log 2>&1)
        else
            cmake -S "$dir" -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > configure.log 2>&1
            cmake --build build -j2 > build.log 2>&1
            cmake --install build > install.log 2>&1
        fi
        if [ "$source_package" = libjpeg-turbo ]; then
            # Installed with the library as Debian does; JUCE's loader includes it.
            cp "$dir/jpegint.h" "$prefix/include/"
        fi
    ) || { echo "Building $source_package failed; logs in $work" >&2; return 1; }
    rm -rf "$work"
}

# zlib, libpng and libjpeg-turbo as position-independent static libraries for the Linux build.
tundra_pic_libraries() {
    local pic=(-DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_C_FLAGS=-fPIC)
    CFLAGS="-O2 -fPIC" tundra_build_source_library "position-independent for the Linux plug-ins" "$TUNDRA_PIC_PREFIX" \
        zlib lib/libz.a --configure --static
    tundra_build_source_library "position-independent for the Linux plug-ins" "$TUNDRA_PIC_PREFIX" \
        libpng1.6 lib/libpng16.a "${pic[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF
    tundra_build_source_library "position-independent for the Linux plug-ins" "$TUNDRA_PIC_PREFIX" \
        libjpeg-turbo lib/libjpeg.a "${pic[@]}" -DCMAKE_INSTALL_LIBDIR="$TUNDRA_PIC_PREFIX/lib" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
}
