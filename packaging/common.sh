# What every release script shares: the version, the release files' names, where they go, and
# how a binary is stripped with its symbols kept in a file of their own. Sourced, after
# scripts/deps.sh, by the release and install-test scripts.

tundra_version="$(sed -n 's/^project(TundraReverb VERSION \([0-9.]*\).*/\1/p' "$tundra_root/CMakeLists.txt")"
tundra_dist="${TUNDRA_DIST:-$tundra_root/dist}"
tundra_linux_build="$tundra_root/build"
tundra_windows_build="$tundra_root/build-windows"

# The release files, named for product, version and platform.
tundra_deb="$tundra_dist/tundra-reverb_${tundra_version}_amd64.deb"
tundra_linux_tarball="$tundra_dist/tundra-reverb-${tundra_version}-linux-x86_64.tar.gz"
tundra_linux_symbols="$tundra_dist/tundra-reverb-${tundra_version}-linux-x86_64-debug-symbols.tar.gz"
tundra_windows_installer="$tundra_dist/tundra-reverb-${tundra_version}-windows-x64-setup.exe"
tundra_windows_zip="$tundra_dist/tundra-reverb-${tundra_version}-windows-x64.zip"
tundra_windows_symbols="$tundra_dist/tundra-reverb-${tundra_version}-windows-x64-debug-symbols.zip"
tundra_source_archive="$tundra_dist/tundra-reverb-${tundra_version}-source.tar.gz"

# The licences that travel with every package: ours and the fonts the editor embeds, and beside
# them the third-party notices, written at release time (tundra_write_notices).
tundra_licences=("$tundra_root/LICENSE" "$tundra_root"/resources/fonts/*-OFL.txt)
tundra_notices_name=THIRD-PARTY-NOTICES.txt

# The user manual, one HTML file with its pictures inside, written by the Linux build's
# tundra_manual target; every package ships it under this name.
tundra_manual_name=tundra-reverb-manual.html
tundra_manual="$tundra_linux_build/manual/$tundra_manual_name"

# Usage: tundra_write_notices <file>
tundra_write_notices() {
    bash "$tundra_root/packaging/third-party-notices.sh" > "$1"
}

# Fails unless a copy of the notices names the source archive and holds each component given.
# Usage: tundra_check_notices <file> <component heading>...
tundra_check_notices() {
    local file=$1 heading
    shift
    [ -f "$file" ] || tundra_fail "no $file"
    grep -q "corresponding source of this release is $(basename "$tundra_source_archive")" "$file" \
        || tundra_fail "$file does not name the source archive $(basename "$tundra_source_archive")"
    for heading in "$@"; do
        tr -d '\r' < "$file" | grep -Fx -- "$heading" > /dev/null || tundra_fail "$file has no section on $heading"
    done
}

# Strips a copied binary in place and keeps what was stripped, for reading crash reports, in
# <symbols-folder>/<name>.debug, linked from the binary by name and checksum.
# Usage: tundra_split_symbols <objcopy> <binary> <symbols-folder>
tundra_split_symbols() {
    local objcopy=$1 binary=$2 folder=$3
    local symbols
    symbols="$folder/$(basename "$binary").debug"
    mkdir -p "$folder"
    "$objcopy" --only-keep-debug "$binary" "$symbols"
    "$objcopy" --strip-unneeded --remove-section=.comment "$binary"
    (cd "$folder" && "$objcopy" --add-gnu-debuglink="$(basename "$symbols")" "$binary")
    chmod 644 "$symbols"
}

# Builds the Windows setup program for a version from a folder staged as the zip holds it (the
# stripped "Tundra Reverb.vst3" bundle, the manual and Licences/*.txt). The install test builds
# an older version's the same way, to upgrade from.
# Usage: tundra_build_installer <version> <stage> <setup.exe>
tundra_build_installer() {
    local version=$1 stage=$2 outfile=$3 work licence status=0
    work="$(mktemp -d)"
    tundra_png_to_ico "$tundra_root/resources/logo/TundraReverbIcon.png" "$work/TundraReverb.ico"
    # The uninstaller deletes the licences it installed by name, never by wildcard.
    {
        echo '!macro REMOVE_LICENCES'
        for licence in "$stage"/Licences/*; do
            printf '    Delete "$INSTDIR\\Licences\\%s"\n' "$(basename "$licence")"
        done
        echo '!macroend'
    } > "$work/licences.nsh"
    makensis -V2 -WX -DVERSION="$version" -DSTAGE="$stage" -DICON="$work/TundraReverb.ico" -DLICENCES="$work/licences.nsh" \
        -DMANUAL="$tundra_manual_name" -DOUTFILE="$outfile" "$tundra_root/packaging/windows/TundraReverb.nsi" > "$work/makensis.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$work/makensis.log" >&2; echo "error: makensis failed (warnings count as errors)" >&2; }
    rm -rf "$work"
    return "$status"
}

# Windows (Vista on) reads an icon whose one image is a PNG: the product's icon, as it is.
# Usage: tundra_png_to_ico <png> <ico>
tundra_png_to_ico() {
    local png=$1 ico=$2 width height size
    read -r width height <<< "$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')"
    size="$(stat -c %s "$png")"
    # The header (reserved, an icon, one image), then the image's entry: its size (256 as 0), no
    # palette, one plane, 32 bits a pixel, the PNG's length and where it starts (after 22 bytes).
    {
        tundra_bytes 0 0 1 0 1 0
        tundra_bytes $((width & 255)) $((height & 255)) 0 0 1 0 32 0
        tundra_bytes $((size & 255)) $((size >> 8 & 255)) $((size >> 16 & 255)) $((size >> 24 & 255)) 22 0 0 0
        cat "$png"
    } > "$ico"
}
# Prints each number given as one byte.
tundra_bytes() { printf '%b' "$(printf '\\0%03o' "$@")"; }

# Ends an install test with what went wrong.
tundra_fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Writes the source of the commit the release is made from as a tarball (git archive of HEAD, in
# a folder named for the version): the same commit gives the same bytes, as gzip -n keeps no time.
tundra_write_source_archive() {
    if [ -n "$(git -C "$tundra_root" status --porcelain --untracked-files=no)" ]; then
        echo "warning: the source archive holds the last commit, without the uncommitted changes the binaries may have" >&2
    fi
    git -C "$tundra_root" archive --format=tar --prefix="tundra-reverb-$tundra_version/" HEAD | gzip -9n > "$tundra_source_archive"
}

# Writes SHA256SUMS beside the release files (every file in dist/ but itself).
tundra_write_checksums() {
    (cd "$tundra_dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort \
        | xargs -d '\n' sha256sum > SHA256SUMS)
}
