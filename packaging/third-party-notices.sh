#!/usr/bin/env bash
# Prints THIRD-PARTY-NOTICES.txt: the licence of every piece of others' code the release's
# binaries hold, as the Debian package it came from states it in /usr/share/doc/<package>/copyright
# (the package and its version named, so the exact source can be had from Debian). Every release
# file carries it beside LICENSE. Fails when a package it reads from is not installed.
# Usage: bash packaging/third-party-notices.sh > THIRD-PARTY-NOTICES.txt
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/deps.sh"
source "$tundra_root/packaging/common.sh"

linux_all="the Linux VST3 and LV2 plug-ins, the standalone app and tundra-render (linked in)"
linux_programs="the Linux standalone app and tundra-render (linked in, to read FLAC and Ogg Vorbis files)"
windows="the Windows VST3 plug-in"

# Component; where it is used; what of the copyright file to print (whole, or the GCC runtime's
# terms alone); the Debian packages that ship that file, the first installed one read.
components=(
    "JUCE 7, with the VST3 SDK and the LV2 SDK|every binary: $linux_all; $windows (linked in)|whole|juce-modules-source"
    "libpng|$linux_all; $windows (linked in, built from Debian's libpng1.6 source)|whole|libpng16-16t64 libpng16-16 libpng-dev"
    "libjpeg-turbo|$linux_all; $windows (linked in, built from Debian's libjpeg-turbo source)|whole|libjpeg62-turbo libjpeg62-turbo-dev"
    "zlib|$linux_all|whole|zlib1g"
    "zlib for Windows|$windows (linked in)|whole|libz-mingw-w64-dev libz-mingw-w64"
    "FLAC|$linux_programs|whole|libflac14 libflac12t64 libflac12 libflac-dev"
    "libvorbis|$linux_programs|whole|libvorbis0a libvorbis-dev"
    "libogg|$linux_programs|whole|libogg0 libogg-dev"
    "GCC runtime (libstdc++, libgcc)|$linux_all|gcc-runtime|libstdc++6 libgcc-s1"
    "GCC runtime for Windows (libstdc++, libgcc)|$windows (linked in)|gcc-runtime|gcc-mingw-w64-x86-64-posix-runtime gcc-mingw-w64-base"
    "MinGW-w64 runtime and winpthreads|$windows (linked in)|whole|mingw-w64-x86-64-dev mingw-w64-common"
)

# The GCC copyright file covers every language's compiler and library: only GCC's own statement,
# the list of runtime libraries under the GCC Runtime Library Exception, and the exception itself.
gcc_runtime_terms() {
    awk '/^GCC is Copyright/ { p = 1 } p { print } p && /^ - / { list = 1 } list && /^$/ { exit }' "$1"
    echo
    sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/requirements of the license of GCC\./p' "$1"
}

rule() { printf '%.0s=' {1..78}; echo; }

cat << EOF
Tundra Reverb $tundra_version by Corvane: third-party notices

Tundra Reverb is free software under the GNU General Public License version 3 or later (LICENSE,
on Windows LICENSE.txt, beside this file). Its binaries hold the code of others listed below,
each under its own licence, as the Debian package named with it states; the fonts the editor
shows are under the SIL Open Font License (the *-OFL.txt files beside this file).

The corresponding source of this release is $(basename "$tundra_source_archive") beside it,
published with the release files (SHA256SUMS lists it); the source of each component below is
the Debian source package of the version named.

EOF

declare -A printed # a text already printed, by its checksum: the component that printed it
for row in "${components[@]}"; do
    IFS='|' read -r name used what packages <<< "$row"
    package=""
    for candidate in $packages; do
        if dpkg-query -W -f='${Status}' "$candidate" 2> /dev/null | grep -q "install ok installed" \
            && [ -f "/usr/share/doc/$candidate/copyright" ]; then
            package=$candidate
            break
        fi
    done
    [ -n "$package" ] || { echo "no licence for $name: none of these packages is installed: $packages" >&2; exit 1; }
    copyright="/usr/share/doc/$package/copyright"
    if [ "$what" = gcc-runtime ]; then
        text="$(gcc_runtime_terms "$copyright")"
        grep -q '^GCC RUNTIME LIBRARY EXCEPTION' <<< "$text" || { echo "$copyright holds no GCC Runtime Library Exception" >&2; exit 1; }
    else
        text="$(cat "$copyright")"
    fi
    rule
    echo "$name"
    echo "Used in: $used"
    echo "Licence: as Debian's package $package $(dpkg-query -W -f='${Version}' "$package") (source package $(dpkg-query -W -f='${source:Package}' "$package")) states it in $copyright"
    if [ "$package" = juce-modules-source ]; then
        # Said here because the file below is JUCE's: the SDKs ship inside Debian's JUCE.
        for sdk in "VST3_SDK/\*" "VST3_SDK/base/\*" "LV2_SDK/lv2/\*"; do
            grep -q "^Files: .*format_types/$sdk$" "$copyright" || { echo "$copyright says nothing of $sdk" >&2; exit 1; }
        done
        echo "The VST3 SDK (Steinberg; in every VST3 plug-in) is under the GPL-3, its base/ folder under the"
        echo "BSD-3-clause licence; the LV2 SDK (in the LV2 plug-in) is under the ISC licence; JUCE's core"
        echo "modules are under the ISC licence, the rest of JUCE under the GPL-3: all as stated below."
    fi
    rule
    sum="$(sha256sum <<< "$text" | cut -d' ' -f1)"
    if [ -n "${printed[$sum]:-}" ]; then
        echo "The same terms as for ${printed[$sum]}, above."
    else
        printed[$sum]=$name
        echo "$text"
    fi
    echo
done
