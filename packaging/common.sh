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

# The licences that travel with every package: ours and the fonts the editor embeds.
tundra_licences=("$tundra_root/LICENSE" "$tundra_root"/resources/fonts/*-OFL.txt)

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

# Ends an install test with what went wrong.
tundra_fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Writes SHA256SUMS beside the release files (every file in dist/ but itself).
tundra_write_checksums() {
    (cd "$tundra_dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort \
        | xargs -d '\n' sha256sum > SHA256SUMS)
}
