#!/usr/bin/env bash
# Makes the Linux release files from the Release build in build/: the Debian package, the tarball
# for other distributions and, apart from both, the stripped binaries' symbols.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh"
source "$tundra_root/packaging/common.sh"
tundra_install_missing binutils

here="$tundra_root/packaging/linux"
artefacts="$tundra_linux_build/TundraReverb_artefacts/Release"
vst3="$artefacts/VST3/Tundra Reverb.vst3"
lv2="$artefacts/LV2/Tundra Reverb.lv2"
app="$artefacts/Standalone/Tundra Reverb"
renderer="$tundra_linux_build/tools/tundra-render"
for built in "$vst3" "$lv2" "$app" "$renderer" "$tundra_manual"; do
    [ -e "$built" ] || { echo "missing $built: build it first (bash scripts/release does)" >&2; exit 1; }
done

# The same binaries give the same bytes: every time in the files (entries' dates, the changelog's,
# dpkg-deb's) is the last commit's, and tar and gzip write names in order and no time of their own.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$tundra_root" log -1 --format=%ct 2> /dev/null || stat -c %Y "$renderer")}"
export SOURCE_DATE_EPOCH

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$tundra_dist"

# One stripped copy of everything, laid out as the package installs it.
root="$work/deb"
symbols="$work/symbols"
mkdir -p "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2"
cp -R "$vst3" "$root/usr/lib/vst3/"
cp -R "$lv2" "$root/usr/lib/lv2/"
cp "$app" "$root/usr/bin/tundra-reverb"
cp "$renderer" "$root/usr/bin/tundra-render"
binaries=(
    "$root/usr/lib/vst3/Tundra Reverb.vst3/Contents/x86_64-linux/Tundra Reverb.so"
    "$root/usr/lib/lv2/Tundra Reverb.lv2/libTundra Reverb.so"
    "$root/usr/bin/tundra-reverb"
    "$root/usr/bin/tundra-render"
)
# Each binary's symbols in a folder named for what it ships in.
tundra_split_symbols objcopy "${binaries[0]}" "$symbols/vst3"
tundra_split_symbols objcopy "${binaries[1]}" "$symbols/lv2"
tundra_split_symbols objcopy "${binaries[2]}" "$symbols/bin"
tundra_split_symbols objcopy "${binaries[3]}" "$symbols/bin"
chmod 644 "${binaries[0]}" "${binaries[1]}" # plug-ins are loaded, never run

# Everything the tarball needs is now in place; the package's extras follow.
tarball="$work/tundra-reverb-$tundra_version-linux-x86_64"
mkdir -p "$tarball"
cp -R "$root/usr/lib/vst3/Tundra Reverb.vst3" "$root/usr/lib/lv2/Tundra Reverb.lv2" "$tarball/"
cp "$root/usr/bin/tundra-reverb" "$root/usr/bin/tundra-render" "$here/install.sh" "${tundra_licences[@]}" "$tundra_manual" "$tarball/"
tundra_write_notices "$tarball/$tundra_notices_name"

doc="$root/usr/share/doc/tundra-reverb"
mkdir -p "$doc/manual" "$root/usr/share/applications" "$root/usr/share/icons/hicolor/256x256/apps" "$root/usr/share/lintian/overrides"
cp "$here/lintian-overrides" "$root/usr/share/lintian/overrides/tundra-reverb"
cp "$here/tundra-reverb.desktop" "$root/usr/share/applications/"
cp "$tarball/$tundra_notices_name" "$doc/"
# Only a file to open in a browser: no menu entry or doc-base registration points at it.
cp "$tundra_manual" "$doc/manual/"
mkdir -p "$root/usr/share/man/man1"
for page in tundra-reverb.1 tundra-render.1; do
    gzip -9n < "$here/$page" > "$root/usr/share/man/man1/$page.gz"
done
cp "$tundra_root/resources/logo/TundraReverbIcon.png" "$root/usr/share/icons/hicolor/256x256/apps/tundra-reverb.png"
{
    cat "$here/copyright.in"
    # The OFL's text, without its copyright line, as a License paragraph: blank lines become " .".
    tail -n +3 "$tundra_root/resources/fonts/Geist-OFL.txt" | sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /'
} > "$doc/copyright"
{
    echo "tundra-reverb ($tundra_version) stable; urgency=medium"
    echo
    echo "  * Release $tundra_version."
    echo
    echo " -- Corvane <packages@corvane.com>  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$doc/changelog.gz"

mkdir -p "$root/DEBIAN"
# Depends is written by hand in control.in, not derived by dpkg-shlibdeps, which names the
# packages of the machine that builds (libasound2 where Debian 13 and Ubuntu 24.04 have
# libasound2t64, libjpeg62-turbo which Ubuntu lacks): test-depends.sh holds it against the
# distributions we support and against what the binaries load.
sed -e "s/@VERSION@/$tundra_version/" \
    -e "s/@INSTALLED_SIZE@/$(du -sk --exclude=DEBIAN "$root" | cut -f1)/" "$here/control.in" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum > DEBIAN/md5sums)
# Modes as the package and the tarball install them, whatever the umask: programs 755, the rest 644.
find "$root" "$tarball" "$symbols" -type d -exec chmod 755 {} +
find "$root" "$tarball" "$symbols" -type f -exec chmod 644 {} +
chmod 755 "$root"/usr/bin/* "$tarball/tundra-reverb" "$tarball/tundra-render" "$tarball/install.sh"
find "$root" "$tarball" "$symbols" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$tundra_deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$tundra_deb" > /dev/null

# Usage: reproducible_tarball <tarball> <folder> <entry>: the entry as it lies in the folder.
reproducible_tarball() {
    tar -C "$2" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu -cf - "$3" \
        | gzip -9n > "$1"
}
reproducible_tarball "$tundra_linux_tarball" "$work" "$(basename "$tarball")"
reproducible_tarball "$tundra_linux_symbols" "$symbols" .
ls -l "$tundra_deb" "$tundra_linux_tarball" "$tundra_linux_symbols" | awk '{ printf "%10d  %s\n", $5, $NF }'
