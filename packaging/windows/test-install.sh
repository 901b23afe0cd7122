#!/usr/bin/env bash
# Installs the Windows release for real, under Wine, in a Wine prefix of its own that is thrown
# away at the end: a silent install, the entry in Windows' list of apps, the installed (stripped)
# bundle rendering the same samples as the build's, an upgrade in place over it, and a silent
# uninstall that removes all it installed and none of the user's presets or settings.
# Needs the release files in dist/ (bash packaging/windows/make-release.sh).
# Usage: bash packaging/windows/test-install.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/deps.sh"
source "$root/scripts/windows-deps.sh"
source "$root/packaging/common.sh"
started=$SECONDS

for file in "$tundra_windows_installer" "$tundra_windows_zip"; do
    [ -f "$file" ] || tundra_fail "no $file: make the release files first with: bash packaging/windows/make-release.sh"
done
hostcheck="$tundra_windows_build/tools/tundra-hostcheck.exe"
built_bundle="$tundra_windows_build/TundraReverb_artefacts/Release/VST3/Tundra Reverb.vst3"
[ -f "$hostcheck" ] || tundra_fail "no $hostcheck: build it with: bash scripts/build-windows --tests"
tundra_install_missing wine64 unzip

work="$(mktemp -d /tmp/tundra-install-test.XXXXXX)"
export WINEPREFIX="$work/prefix"
# Wine links the prefix's Documents and Desktop to $HOME: a home of the test's own keeps the
# user's real files out of reach. No menu entries for anything installed, either.
export HOME="$work/home"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
export TUNDRA_WINESERVER=/usr/lib/wine/wineserver64
cleanup() {
    "$TUNDRA_WINESERVER" -k 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$HOME"

# Runs a Windows program with an X display, its output in $work/<log>, and waits until every
# process it left in the prefix has ended: an NSIS uninstaller hands over to a copy of itself
# and returns at once, and no Wine process may outlive the display it was given. wine-run
# starts it again when Wine itself quits before the program has run.
run_windows() {
    local log=$1
    shift
    # shellcheck disable=SC2016 # the inner shell expands them
    tundra_with_display bash -c '"$0" "$@"; status=$?; "$TUNDRA_WINESERVER" --wait; exit $status' \
        "$root/scripts/wine-run" "$@" > "$work/$log" 2>&1
}

# The Unix path of a path on the prefix's drive C:.
unix_path() {
    local path=${1#[Cc]:\\}
    echo "$WINEPREFIX/drive_c/${path//\\//}"
}

# Reads the product's uninstall entry through the 64-bit registry view, as Windows' apps list does.
read_entry() {
    "$tundra_wine" reg query "HKLM\\$uninstall_key" /reg:64 2> /dev/null | tr -d '\r' > "$work/entry.txt"
}
# One value of the entry last read, as reg.exe prints it (a DWORD in hex).
entry_value() {
    sed -n "s/^ *$1 \{4\}REG_[A-Z_]* \{4\}//p" "$work/entry.txt"
}

# Every registry key, in either view, that lists the product in Windows' apps.
product_entries() {
    tr -d '\r' < "$WINEPREFIX/system.reg" \
        | awk '/^\[/ { key = $0; sub(/\] .*/, "]", key) } $0 == "\"DisplayName\"=\"Tundra Reverb\"" { print key }'
}

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane Tundra Reverb'
vst3_folder='C:\Program Files\Common Files\VST3\Tundra Reverb.vst3'
install_folder='C:\Program Files\Corvane\Tundra Reverb'
installed_dll="$(unix_path "$vst3_folder")/Contents/x86_64-win/Tundra Reverb.vst3"
shipped_dll="$work/shipped.dll"
unzip -p "$tundra_windows_zip" "Tundra Reverb.vst3/Contents/x86_64-win/Tundra Reverb.vst3" > "$shipped_dll" \
    || tundra_fail "the zip $tundra_windows_zip has no Tundra Reverb.vst3/Contents/x86_64-win/Tundra Reverb.vst3"

# Loads the bundle at a Windows path with the host check and renders through it into $work/<wav>.
render_through() {
    local bundle=$1 wav=$2
    run_windows "$wav.log" "$hostcheck" "$bundle" "Z:${work//\//\\}\\$wav" \
        || tundra_fail "the host check could not load or render $bundle (exit $?):$(printf '\n'; cat "$work/$wav.log")"
    grep -q "^Tundra Reverb by Corvane, version $tundra_version, VST3" "$work/$wav.log" \
        || tundra_fail "the host check did not find Tundra Reverb $tundra_version in $bundle:$(printf '\n'; cat "$work/$wav.log")"
    # Past the header, a render that is all zero bytes is silence: the plug-in did not run.
    [ "$(tail -c +1024 "$work/$wav" | tr -d '\0' | wc -c)" -gt 0 ] || tundra_fail "$bundle rendered silence"
}

tundra_step "Making a fresh Wine prefix in $WINEPREFIX"
"$tundra_wine" wineboot --init > "$work/wineboot.log" 2>&1 || tundra_fail "wineboot --init failed:$(printf '\n'; cat "$work/wineboot.log")"
"$TUNDRA_WINESERVER" --wait
tundra_wine_display_settings
# Where the plug-in keeps the user's files: presets under Documents, settings under AppData.
profile="$("$tundra_wine" cmd /c 'echo %USERPROFILE%' 2> /dev/null | tr -d '\r\n')"
appdata="$("$tundra_wine" cmd /c 'echo %APPDATA%' 2> /dev/null | tr -d '\r\n')"
[[ "$profile" == [Cc]:\\* && "$appdata" == [Cc]:\\* ]] || tundra_fail "Wine gave the user's folders as '$profile' and '$appdata'"
presets="$(unix_path "$profile\\Documents\\Corvane\\Ember")"
settings="$(unix_path "$appdata\\Corvane")"
for folder in "$presets" "$settings"; do
    mkdir -p "$folder"
    [[ "$(readlink -f "$folder")" == "$work"/* ]] || tundra_fail "$folder leads outside the test's own folder"
done

tundra_step "Installing silently: $(basename "$tundra_windows_installer") /S"
run_windows install.log "$tundra_windows_installer" /S || tundra_fail "the installer exited with $? (0 expected)"
[ -f "$installed_dll" ] || tundra_fail "no plug-in DLL at $installed_dll after installing"
cmp -s "$installed_dll" "$shipped_dll" || tundra_fail "the installed DLL differs from the one in $tundra_windows_zip"
for file in Uninstall.exe Licences/LICENSE.txt; do
    [ -f "$(unix_path "$install_folder")/$file" ] || tundra_fail "no $install_folder\\$file after installing"
done

tundra_step "Checking the entry in Windows' list of apps (64-bit registry view)"
read_entry || tundra_fail "no HKLM\\$uninstall_key in the 64-bit registry view"
for expected in "DisplayName=Tundra Reverb" "Publisher=Corvane" "DisplayVersion=$tundra_version" \
    "InstallLocation=$install_folder" "UninstallString=\"$install_folder\\Uninstall.exe\"" \
    "QuietUninstallString=\"$install_folder\\Uninstall.exe\" /S" "NoModify=0x1" "NoRepair=0x1"; do
    name=${expected%%=*}
    value="$(entry_value "$name")"
    [ "$value" = "${expected#*=}" ] || tundra_fail "HKLM\\$uninstall_key: $name is '$value', not '${expected#*=}'"
done
# EstimatedSize is in KiB: the files installed, within a KiB of rounding for each.
installed_files=("$(unix_path "$vst3_folder")" "$(unix_path "$install_folder")")
actual_kib=$(find "${installed_files[@]}" -type f -printf '%s\n' | awk '{ sum += $1 } END { print int(sum / 1024) }')
file_count="$(find "${installed_files[@]}" -type f | wc -l)"
estimated_kib=$(($(entry_value EstimatedSize)))
if [ $((estimated_kib - actual_kib)) -gt "$file_count" ] || [ $((actual_kib - estimated_kib)) -gt "$file_count" ]; then
    tundra_fail "EstimatedSize is $estimated_kib KiB but the installed files take $actual_kib KiB"
fi

tundra_step "Rendering through the installed (stripped) bundle and the build's own"
render_through "$vst3_folder" installed.wav
render_through "Z:${built_bundle//\//\\}" built.wav
cmp "$work/installed.wav" "$work/built.wav" || tundra_fail "the installed bundle renders other samples than the build's"

tundra_step "Installing again over it (an upgrade in place)"
# A file only an older version had: the upgrade must not leave it in the bundle.
mkdir -p "$(unix_path "$vst3_folder")/Contents/Resources"
echo "left by an older version" > "$(unix_path "$vst3_folder")/Contents/Resources/old.txt"
run_windows upgrade.log "$tundra_windows_installer" /S || tundra_fail "installing over the installed version exited with $? (0 expected)"
cmp -s "$installed_dll" "$shipped_dll" || tundra_fail "after the upgrade the installed DLL differs from the one in $tundra_windows_zip"
[ ! -e "$(unix_path "$vst3_folder")/Contents/Resources/old.txt" ] || tundra_fail "the upgrade left an older version's file in the bundle"
render_through "$vst3_folder" upgraded.wav
cmp "$work/upgraded.wav" "$work/built.wav" || tundra_fail "after the upgrade the installed bundle renders other samples"
entries="$(product_entries)"
[ "$entries" = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Corvane Tundra Reverb]" ] \
    || tundra_fail "after the upgrade the registry lists the product in other than exactly one 64-bit key:$(printf '\n%s' "$entries")"

tundra_step "Uninstalling silently, with the user's presets, favourites and settings in place"
user_files=("$presets/Presets/Night Hall.atlaspreset" "$presets/Default.atlaspreset" "$presets/Favourites.txt" "$settings/settings.xml")
mkdir -p "$presets/Presets"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Snapshot plugin="Ember" formatVersion="1" description="Night Hall"/>\n' \
    > "$presets/Presets/Night Hall.atlaspreset"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Snapshot plugin="Ember" formatVersion="1" description="Default"/>\n' \
    > "$presets/Default.atlaspreset"
printf 'U:Night Hall\r\nF:Vocal Plate\r\n' > "$presets/Favourites.txt"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="skin" val="dark"/></PROPERTIES>\n' > "$settings/settings.xml"
sha256sum "${user_files[@]}" > "$work/user-files.sha256"

# As Windows runs it: the command the entry gives for a quiet uninstall. Its exit status is the
# hand-over's; what it removed and kept is checked below.
read_entry || tundra_fail "no HKLM\\$uninstall_key after the upgrade"
quiet="$(entry_value QuietUninstallString)"
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
read -r -a arguments <<< "${quiet##*\"}"
run_windows uninstall.log "$uninstaller" "${arguments[@]}" || tundra_fail "the uninstaller exited with $? (0 expected)"
[ ! -e "$(unix_path "$vst3_folder")" ] || tundra_fail "the uninstaller left $vst3_folder"
[ ! -e "$(unix_path "$install_folder")" ] || tundra_fail "the uninstaller left $install_folder"
[ ! -e "$(unix_path 'C:\Program Files\Corvane')" ] || tundra_fail "the uninstaller left the empty C:\\Program Files\\Corvane"
[ -d "$(unix_path 'C:\Program Files\Common Files\VST3')" ] || tundra_fail "the uninstaller removed the VST3 folder every host shares"
! "$tundra_wine" reg query "HKLM\\$uninstall_key" /reg:64 > /dev/null 2>&1 || tundra_fail "the uninstaller left HKLM\\$uninstall_key"
[ -z "$(product_entries)" ] || tundra_fail "the uninstaller left the product in the registry:$(printf '\n'; product_entries)"
sha256sum --quiet -c "$work/user-files.sha256" || tundra_fail "the uninstaller removed or changed the user's files"

echo
echo "Windows install test passed in $((SECONDS - started)) s: silent install, the apps entry, the installed bundle" \
    "renders the build's samples, upgrade in place, uninstall keeps presets, favourites and settings."
