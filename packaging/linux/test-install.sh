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

tundra_step "The manual where the package puts it, and nowhere else"
installed_manual="/usr/share/doc/tundra-reverb/manual/$tundra_manual_name"
grep -qx "$installed_manual" "$work/files" || tundra_fail "dpkg -L does not list $installed_manual"
cmp -s "$installed_manual" "$tundra_manual" || tundra_fail "$installed_manual is missing or not the build's manual"
# A file to open, not a registered document: no second copy, no doc-base or menu entry of its
# own, and the app's menu entry opens the app.
grep -v -x -F -e "$installed_manual" -e "$(dirname "$installed_manual")" "$work/files" | grep -E "manual|\.html\$" \
    && tundra_fail "the package ships the manual elsewhere too (above)"
grep -E "^/usr/share/(applications|doc-base|menu)/." "$work/files" | grep -v -x /usr/share/applications/tundra-reverb.desktop \
    && tundra_fail "the package registers more than the app (above)"
grep -F "$tundra_manual_name" /usr/share/applications/tundra-reverb.desktop && tundra_fail "the app's menu entry names the manual"
echo "$installed_manual, the build's manual, registered nowhere"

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
user_manual="$user_home/.local/share/doc/tundra-reverb/manual/$tundra_manual_name"
cmp -s "$user_manual" "$tundra_manual" || tundra_fail "the tarball's install left no copy of the build's manual at $user_manual"
HOME="$user_home" "$work/$(basename "$tundra_linux_tarball" .tar.gz)/install.sh" --uninstall
leftovers="$(find "$user_home" -mindepth 1 ! -type d)"
[ -z "$leftovers" ] || tundra_fail "the tarball's uninstall left: $leftovers"
[ ! -e "$user_home/.local/share/doc/tundra-reverb" ] || tundra_fail "the tarball's uninstall left the manual's folder"
echo "The tarball installs into ~/.vst3, ~/.lv2, ~/.local/bin and ~/.local/share/doc, renders the build's samples and uninstalls"

tundra_step "The tarball's install script: its warnings, and its own files checked before it replaces a copy"
# Its files must be readable by a plain user (nobody) running it from there.
chmod 755 "$work"
unpacked="$work/$(basename "$tundra_linux_tarball" .tar.gz)"
# Runs the install script as root or as a plain user, with a home and PATH of its own; its
# output in $work/install.out and install.err. Usage: run_install <root|user> <home> <PATH> [args]
run_install() {
    local who=$1 home=$2 path=$3 as=()
    shift 3
    mkdir -p "$home"
    if [ "$who" = root ]; then
        [ "$(id -u)" -eq 0 ] || as=(sudo)
    elif [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$home"
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    "${as[@]}" env HOME="$home" PATH="$path" "$unpacked/install.sh" "$@" > "$work/install.out" 2> "$work/install.err"
}
# Who runs it; whether ~/.local/bin is on PATH; whether it must warn that it installs for root
# alone; whether it must say that ~/.local/bin is not on PATH.
script_cases=(
    "root no  yes yes"
    "root yes yes no"
    "user no  no  yes"
    "user yes no  no"
)
case_number=0
for case in "${script_cases[@]}"; do
    read -r who on_path warns_root notes_path <<< "$case"
    case_number=$((case_number + 1))
    home="$work/script-home-$case_number"
    path=/usr/bin:/bin
    [ "$on_path" = yes ] && path="$home/.local/bin:$path"
    what="as $who with ~/.local/bin $([ "$on_path" = yes ] || echo "not ")on PATH"
    run_install "$who" "$home" "$path" || tundra_fail "install.sh $what exited with $?:$(printf '\n'; cat "$work/install.err")"
    [ -x "$home/.local/bin/tundra-render" ] && [ -f "$home/.vst3/Tundra Reverb.vst3/Contents/x86_64-linux/Tundra Reverb.so" ] \
        || tundra_fail "install.sh $what did not install the renderer and the VST3 plug-in"
    grep -q "for root alone" "$work/install.err" && said=yes || said=no
    [ "$said" = "$warns_root" ] || tundra_fail "install.sh $what: warns that it installs for root alone: $said, not $warns_root"
    grep -q "is not on your PATH" "$work/install.out" && said=yes || said=no
    [ "$said" = "$notes_path" ] || tundra_fail "install.sh $what: says ~/.local/bin is not on PATH: $said, not $notes_path"
done
echo "${#script_cases[@]} cases: the root warning and the PATH note where due, and only there"

# A copy with one of its files missing must fail before it touches the installed copy.
home="$work/script-home-1"
find "$home" -type f -exec sha256sum {} + | LC_ALL=C sort > "$work/installed.sha256"
for missing in "Tundra Reverb.vst3/Contents/x86_64-linux/Tundra Reverb.so" "Tundra Reverb.lv2/manifest.ttl" tundra-render "$tundra_manual_name"; do
    rm -rf "$work/incomplete"
    cp -a "$unpacked" "$work/incomplete"
    rm "$work/incomplete/$missing"
    status=0
    HOME="$home" "$work/incomplete/install.sh" > "$work/install.out" 2> "$work/install.err" || status=$?
    [ "$status" -ne 0 ] || tundra_fail "install.sh without its $missing succeeded"
    grep -qF "$missing is missing" "$work/install.err" || tundra_fail "install.sh without its $missing does not say so:$(printf '\n'; cat "$work/install.err")"
    find "$home" -type f -exec sha256sum {} + | LC_ALL=C sort | cmp -s - "$work/installed.sha256" \
        || tundra_fail "install.sh without its $missing changed the installed copy"
done
echo "Without any of its files it fails, naming the file, and leaves the installed copy alone"

tundra_step "The licences and the source archive"
linux_notices=("JUCE 7, with the VST3 SDK and the LV2 SDK" libpng libjpeg-turbo zlib FLAC libvorbis libogg
    "GCC runtime (libstdc++, libgcc)")
grep -qx "/usr/share/doc/tundra-reverb/$tundra_notices_name" "$work/files" || tundra_fail "the package does not install /usr/share/doc/tundra-reverb/$tundra_notices_name"
dpkg-deb --fsys-tarfile "$tundra_deb" | tar -xOf - "./usr/share/doc/tundra-reverb/$tundra_notices_name" > "$work/deb-notices.txt"
tundra_check_notices "$work/deb-notices.txt" "${linux_notices[@]}"
for licence in "${tundra_licences[@]}"; do
    cmp -s "$licence" "$unpacked/$(basename "$licence")" || tundra_fail "the tarball lacks $(basename "$licence") or holds another"
done
cmp -s "$work/deb-notices.txt" "$unpacked/$tundra_notices_name" || tundra_fail "the tarball's $tundra_notices_name is not the package's"
(cd "$tundra_dist" && sha256sum --quiet -c SHA256SUMS) || tundra_fail "a release file does not match SHA256SUMS"
grep -q " $(basename "$tundra_source_archive")\$" "$tundra_dist/SHA256SUMS" || tundra_fail "SHA256SUMS does not list $(basename "$tundra_source_archive")"
# The archive names its commit; that commit's source, archived again, must be the same bytes.
# (git reads only the archive's head: gzip's broken pipe is no failure.)
commit="$({ gzip -dc "$tundra_source_archive" 2> /dev/null || true; } | git -C "$tundra_root" get-tar-commit-id)" \
    || tundra_fail "$(basename "$tundra_source_archive") names no commit"
git -C "$tundra_root" archive --format=tar --prefix="tundra-reverb-$tundra_version/" "$commit" | gzip -9n \
    | cmp -s - "$tundra_source_archive" || tundra_fail "$(basename "$tundra_source_archive") is not the same bytes as commit $commit archived again"
tar -tzf "$tundra_source_archive" > "$work/source-files"
! grep -qvx "tundra-reverb-$tundra_version/.*" "$work/source-files" || tundra_fail "$(basename "$tundra_source_archive") holds files outside tundra-reverb-$tundra_version/"
grep -qx "tundra-reverb-$tundra_version/packaging/third-party-notices.sh" "$work/source-files" || tundra_fail "$(basename "$tundra_source_archive") lacks the packaging scripts"
echo "The notices in the package and the tarball; the source archive of commit ${commit:0:12}, the same bytes when made again"

tundra_step "Making the Linux release files twice from the same binaries: the same bytes"
for attempt in first second; do
    TUNDRA_DIST="$work/$attempt" bash "$tundra_root/packaging/linux/make-release.sh" > "$work/$attempt.log" 2>&1 \
        || { cat "$work/$attempt.log" >&2; tundra_fail "making the Linux release files ($attempt time)"; }
done
for file in "$tundra_deb" "$tundra_linux_tarball" "$tundra_linux_symbols"; do
    cmp -s "$work/first/$(basename "$file")" "$work/second/$(basename "$file")" || tundra_fail "$(basename "$file") differs when made again"
done
echo "The package, the tarball and the symbols: the same bytes both times"

tundra_step "The packaged binaries, read as other distributions' loaders will"
dpkg-deb -x "$tundra_deb" "$work/deb-files"
check="$tundra_root/tests/binaries/linux-binary-check.sh"
vst3_binary="Tundra Reverb.vst3/Contents/x86_64-linux/Tundra Reverb.so" lv2_binary="Tundra Reverb.lv2/libTundra Reverb.so"
bash "$check" vst3 "$work/deb-files/usr/lib/vst3/$vst3_binary" "$unpacked/$vst3_binary" \
    && bash "$check" lv2 "$work/deb-files/usr/lib/lv2/$lv2_binary" "$unpacked/$lv2_binary" \
    || tundra_fail "a packaged plug-in needs more than every distribution has, or exports more"
bash "$check" app "$work/deb-files/usr/bin/tundra-reverb" "$unpacked/tundra-reverb" \
    && bash "$check" program "$work/deb-files/usr/bin/tundra-render" "$unpacked/tundra-render" \
    || tundra_fail "a packaged program needs more than every distribution has"

# Last, as it judges the package for other distributions than this one.
bash "$tundra_root/packaging/linux/test-depends.sh" "$tundra_deb"

tundra_step "The Linux packages install, work and uninstall cleanly"
