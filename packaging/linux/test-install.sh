#!/usr/bin/env bash
# Installs the Debian package into this machine's own system folders as a user would, checks that
# hosts find it and that it works, removes it and checks nothing of it is left; then the tarball
# with its install script, and last the package's dependencies (test-depends.sh). Run after
# make-release.sh; needs root (or sudo) for dpkg.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh"
source "$tundra_root/packaging/common.sh"
tundra_install_missing lintian

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
[ -f "$tundra_deb" ] || tundra_fail "$tundra_deb is missing: run the release command first"
tools="$tundra_linux_build/tools"
artefacts="$tundra_linux_build/TundraReverb_artefacts/Release"
work="$(mktemp -d)"
# A failed check must not leave the package on the machine.
installed=false
cleanup() {
    $installed && $sudo dpkg -r tundra-reverb > /dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

tundra_step "Checking the package with lintian"
lintian_status=0
lintian --fail-on error,warning "$tundra_deb" > "$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || tundra_fail "lintian reports errors or warnings"
echo "lintian: no errors, no warnings"

# LV2 hosting loads every copy where hosts look (~/.lv2 first, then the system folders) and keeps
# the first: each LV2 render runs with an empty home, and the build's before the package is in.
mkdir -p "$work/home"
lv2_host() { HOME="$work/home" "$tools/tundra-hostcheck" "$1" "$2" > /dev/null; }
lv2_host "$artefacts/LV2/Tundra Reverb.lv2" "$work/built-lv2.wav"

tundra_step "Installing $(basename "$tundra_deb") with dpkg"
$sudo dpkg -i "$tundra_deb" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; tundra_fail "dpkg -i"; }
installed=true
dpkg-query -L tundra-reverb > "$work/files"

installed_vst3="/usr/lib/vst3/Tundra Reverb.vst3"
installed_lv2="/usr/lib/lv2/Tundra Reverb.lv2"
LV2_PATH=/usr/lib/lv2 lv2ls | grep -Fxq "https://corvane.com/plugins/tundra-reverb" \
    || tundra_fail "lv2ls does not list the plug-in from /usr/lib/lv2"
echo "lv2ls lists https://corvane.com/plugins/tundra-reverb from /usr/lib/lv2"

# The installed (stripped) bundles and programs against the build's own: the same samples.
tundra_step "Rendering through the installed bundles and the build's"
"$tools/tundra-hostcheck" "$installed_vst3" "$work/installed-vst3.wav" > /dev/null
"$tools/tundra-hostcheck" "$artefacts/VST3/Tundra Reverb.vst3" "$work/built-vst3.wav" > /dev/null
cmp -s "$work/installed-vst3.wav" "$work/built-vst3.wav" || tundra_fail "the installed VST3 renders other samples than the build's"
lv2_host "$installed_lv2" "$work/installed-lv2.wav"
cmp -s "$work/installed-lv2.wav" "$work/built-lv2.wav" || tundra_fail "the installed LV2 renders other samples than the build's"
/usr/bin/tundra-render --impulse --preset "Vocal Plate" "$work/installed-render.wav" > /dev/null
"$tools/tundra-render" --impulse --preset "Vocal Plate" "$work/built-render.wav" > /dev/null
cmp -s "$work/installed-render.wav" "$work/built-render.wav" || tundra_fail "the installed tundra-render renders other samples than the build's"
echo "VST3, LV2 and tundra-render: the same samples as the build's"

tundra_step "Starting the installed standalone app and quitting it"
tundra_with_display "$tools/tundra-appshot" /usr/bin/tundra-reverb "$tundra_root/out/installed-standalone.png" \
    || tundra_fail "the installed app did not start, paint and quit"

tundra_step "Removing the package with dpkg"
$sudo dpkg -r tundra-reverb > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; tundra_fail "dpkg -r"; }
# Every file must go; a folder may stay only while something else still lives in it (/usr/bin)
# or another package owns it (hicolor-icon-theme ships its icon folders empty).
left=()
while IFS= read -r path; do
    if [ -d "$path" ]; then
        [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" 2> /dev/null | grep -qv "^tundra-reverb:" && left+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done < "$work/files"
installed=false
[ "${#left[@]}" -eq 0 ] || tundra_fail "left behind: ${left[*]}"
dpkg-query -W -f='${db:Status-Status}' tundra-reverb 2> /dev/null | grep -qx 'installed' && tundra_fail "dpkg still lists it as installed"
echo "Installed $(wc -l < "$work/files") paths; none of its own left after dpkg -r"

tundra_step "Installing the tarball for a user with its install script"
tar -C "$work" -xzf "$tundra_linux_tarball"
user_home="$work/user"
mkdir -p "$user_home"
HOME="$user_home" "$work/$(basename "$tundra_linux_tarball" .tar.gz)/install.sh"
HOME="$user_home" "$tools/tundra-hostcheck" "$user_home/.vst3/Tundra Reverb.vst3" "$work/user-vst3.wav" > /dev/null
cmp -s "$work/user-vst3.wav" "$work/built-vst3.wav" || tundra_fail "the tarball's VST3 renders other samples than the build's"
HOME="$user_home" "$tools/tundra-hostcheck" "$user_home/.lv2/Tundra Reverb.lv2" "$work/user-lv2.wav" > /dev/null
cmp -s "$work/user-lv2.wav" "$work/built-lv2.wav" || tundra_fail "the tarball's LV2 renders other samples than the build's"
"$user_home/.local/bin/tundra-render" --help > /dev/null || tundra_fail "the tarball's tundra-render does not run"
HOME="$user_home" "$work/$(basename "$tundra_linux_tarball" .tar.gz)/install.sh" --uninstall
leftovers="$(find "$user_home" -mindepth 1 ! -type d)"
[ -z "$leftovers" ] || tundra_fail "the tarball's uninstall left: $leftovers"
echo "The tarball installs into ~/.vst3, ~/.lv2 and ~/.local/bin, renders the build's samples and uninstalls"

# Last, as it judges the package for other distributions than this one.
bash "$tundra_root/packaging/linux/test-depends.sh" "$tundra_deb"

tundra_step "The Linux packages install, work and uninstall cleanly"
