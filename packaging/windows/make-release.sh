#!/usr/bin/env bash
# Makes the Windows release files in dist/ from the cross-built bundle in build-windows/ (made by
# scripts/build-windows) and the manual the Linux build writes: the setup program, a zip to install
# by hand, and the plug-in's debug symbols in a zip of their own. The shipped DLL is stripped; the symbols file is linked from it.
# Each run writes all three anew. Usage: bash packaging/windows/make-release.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/deps.sh"
source "$root/packaging/common.sh"

bundle_name="Tundra Reverb.vst3"
dll_in_bundle="Contents/x86_64-win/$bundle_name"
built_bundle="$tundra_windows_build/TundraReverb_artefacts/Release/VST3/$bundle_name"
icon="$root/resources/logo/TundraReverbIcon.png"
objcopy=x86_64-w64-mingw32-objcopy

if [ ! -f "$built_bundle/$dll_in_bundle" ]; then
    echo "error: no Windows bundle at $built_bundle; build it first with: bash scripts/build-windows" >&2
    exit 1
fi
if [ ! -f "$tundra_manual" ]; then
    echo "error: no manual at $tundra_manual; build it first with: cmake --build build --target tundra_manual" >&2
    exit 1
fi
if [ ! -f "$icon" ]; then
    echo "error: no product icon at $icon" >&2
    exit 1
fi
if [[ ! "$tundra_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "error: the version read from CMakeLists.txt, '$tundra_version', is not three numbers" >&2
    exit 1
fi

tundra_install_missing nsis zip binutils-mingw-w64-x86-64

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage" symbols="$work/symbols"

tundra_step "Staging the Windows bundle and stripping its DLL (symbols kept apart)"
mkdir -p "$stage/Licences"
cp -R "$built_bundle" "$stage/"
dll="$stage/$bundle_name/$dll_in_bundle"
# objcopy stamps each PE file it writes with the time of day unless SOURCE_DATE_EPOCH says
# otherwise: the linker's own stamp keeps the stripped DLL and its symbols dated as the build.
pe_header="$(od -An -tu4 -j60 -N4 "$dll" | tr -d ' ')"
link_time="$(od -An -tu4 -j$((pe_header + 8)) -N4 "$dll" | tr -d ' ')"
SOURCE_DATE_EPOCH="$link_time" tundra_split_symbols "$objcopy" "$dll" "$symbols"
cp "$tundra_manual" "$stage/"

# Windows' own editors read CRLF; GPL-3's file gets the name Windows opens as text.
tundra_write_notices "$work/$tundra_notices_name"
for licence in "${tundra_licences[@]}" "$work/$tundra_notices_name"; do
    name="$(basename "$licence")"
    [ "$name" = LICENSE ] && name=LICENSE.txt
    sed 's/\r*$/\r/' "$licence" > "$stage/Licences/$name"
done

sed 's/$/\r/' > "$stage/README.txt" << EOF
Tundra Reverb $tundra_version by Corvane: a stereo reverb VST3 plug-in for 64-bit Windows.

Install
    Copy the folder "Tundra Reverb.vst3" (all of it, not only the file inside) into
        C:\\Program Files\\Common Files\\VST3
    the folder every 64-bit VST3 host scans (Windows asks for an administrator's consent),
    then let your host rescan its plug-ins. The setup program
    $(basename "$tundra_windows_installer") does the same for you.

Manual
    $tundra_manual_name, to open in a web browser. The setup program installs it
    into C:\\Program Files\\Corvane\\Tundra Reverb and adds "Tundra Reverb Manual" to
    the Start menu.

Remove
    Close your hosts and delete C:\\Program Files\\Common Files\\VST3\\Tundra Reverb.vst3.
    Your presets and favourites (Documents\\Corvane\\Ember) and your settings
    (%APPDATA%\\Corvane) stay, for you to keep or delete.

Licences
    Tundra Reverb is free software under the GNU General Public License version 3
    (Licences\\LICENSE.txt). The fonts its editor shows are under the SIL Open Font
    License (Licences\\*-OFL.txt); the libraries built into it are listed with their
    licences in Licences\\$tundra_notices_name. Its source is
    $(basename "$tundra_source_archive"), published with this release.
EOF

# The same build gives the same bytes: fixed times (the sources' last commit) and modes, and the
# zips' entries in sorted order without extra fields.
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2> /dev/null || stat -c %Y "$built_bundle/$dll_in_bundle")}"
for folder in "$stage" "$symbols"; do
    find "$folder" -type d -exec chmod 755 {} +
    find "$folder" -type f -exec chmod 644 {} +
    find "$folder" -exec touch -h -d "@$epoch" {} +
done

# Usage: zip_folder <zip> <folder>: everything in the folder, at the zip's top level.
zip_folder() {
    (cd "$2" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$1")
}

tundra_step "Building the setup program with NSIS"
tundra_build_installer "$tundra_version" "$stage" "$work/$(basename "$tundra_windows_installer")"

tundra_step "Zipping the bundle and the symbols"
zip_folder "$work/plugin.zip" "$stage"
zip_folder "$work/symbols.zip" "$symbols"

mkdir -p "$tundra_dist"
mv -f "$work/$(basename "$tundra_windows_installer")" "$tundra_windows_installer"
mv -f "$work/plugin.zip" "$tundra_windows_zip"
mv -f "$work/symbols.zip" "$tundra_windows_symbols"

size() { numfmt --to=iec-i --suffix=B --format='%.1f' "$(stat -c %s "$1")"; }
tundra_step "Windows release files"
printf '%10s  %s\n' "$(size "$tundra_windows_installer")" "$tundra_windows_installer" \
    "$(size "$tundra_windows_zip")" "$tundra_windows_zip" \
    "$(size "$tundra_windows_symbols")" "$tundra_windows_symbols"
echo "The plug-in's DLL: $(size "$built_bundle/$dll_in_bundle") as built, $(size "$dll") stripped."
