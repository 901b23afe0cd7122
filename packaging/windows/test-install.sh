#!/usr/bin/env bash
# Installs the Windows release for real, under Wine, in a Wine prefix of its own that is thrown
# away at the end: a silent install of an older-numbered setup program (built here from the same
# bundle), this one's silent upgrade over it, the entry in Windows' list of apps, the installed
# (stripped) bundle rendering the same samples as the build's, the manual with its Start-menu
# shortcut, a silent uninstall that removes all it installed and none of the user's presets or
# settings, and both programs' exit codes while a process holds the plug-in's DLL open, as a
# running host does.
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
tundra_install_missing wine64 unzip nsis gcc-mingw-w64-x86-64-posix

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

# Runs a Windows program through <runner> with an X display, its output in $work/<log>, and
# waits until every process it left in the prefix has ended: an NSIS uninstaller hands over to a
# copy of itself and returns at once, and no Wine process may outlive the display it was given.
wine_and_wait() {
    local log=$1 runner=$2
    shift 2
    # shellcheck disable=SC2016 # the inner shell expands them
    tundra_with_display bash -c '"$0" "$@"; status=$?; "$TUNDRA_WINESERVER" --wait; exit $status' \
        "$runner" "$@" > "$work/$log" 2>&1
}
# Runs a setup program or uninstaller: its status is its own, never retried. scripts/wine-run
# starts a program again when Wine quit before it printed anything, and a silent setup program
# prints nothing, so a retry would hide a failing exit.
run_windows() {
    local log=$1
    shift
    wine_and_wait "$log" "$tundra_wine" "$@"
}
# The same while the DLL holder runs: waits for the program alone, which must start no other.
run_windows_beside_holder() {
    local log=$1
    shift
    tundra_with_display "$tundra_wine" "$@" > "$work/$log" 2>&1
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
shipped_manual="$work/$tundra_manual_name"
unzip -p "$tundra_windows_zip" "$tundra_manual_name" > "$shipped_manual" \
    || tundra_fail "the zip $tundra_windows_zip has no $tundra_manual_name beside the plug-in"
cmp -s "$shipped_manual" "$tundra_manual" || tundra_fail "the zip's $tundra_manual_name is not the build's manual"

# Loads the bundle at a Windows path with the host check and renders through it into $work/<wav>.
# Through wine-run, whose retry covers only a start in which Wine quit before the host check
# printed anything: what it printed and rendered is judged, not its exit alone.
render_through() {
    local bundle=$1 wav=$2
    wine_and_wait "$wav.log" "$root/scripts/wine-run" "$hostcheck" "$bundle" "Z:${work//\//\\}\\$wav" \
        || tundra_fail "the host check could not load or render $bundle (exit $?):$(printf '\n'; cat "$work/$wav.log")"
    grep -q "^Tundra Reverb by Corvane, version $tundra_version, VST3" "$work/$wav.log" \
        || tundra_fail "the host check did not find Tundra Reverb $tundra_version in $bundle:$(printf '\n'; cat "$work/$wav.log")"
    # Past the header, a render that is all zero bytes is silence: the plug-in did not run.
    [ "$(tail -c +1024 "$work/$wav" | tr -d '\0' | wc -c)" -gt 0 ] || tundra_fail "$bundle rendered silence"
}

# A process that holds the plug-in's DLL open as a running host does: it loads the DLL and keeps
# it loaded until its input closes. Wine has no program that does, so it is built here.
holder="$work/hold-dll.exe"
cat > "$work/hold-dll.c" << 'EOF'
#include <windows.h>
#include <stdio.h>
int wmain(int argc, wchar_t **argv)
{
    char buffer[64];
    DWORD got;
    if (argc != 2 || !LoadLibraryW(argv[1])) return 1;
    printf("held\n");
    fflush(stdout);
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got > 0) {}
    return 0;
}
EOF
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$holder" "$work/hold-dll.c" || tundra_fail "could not build the DLL holder"
# Starts the holder on the installed DLL and returns once it has loaded it (it says so).
hold_dll() {
    rm -f "$work/holder-in" "$work/holder-out"
    mkfifo "$work/holder-in" "$work/holder-out"
    "$tundra_wine" "$holder" "$vst3_folder\\Contents\\x86_64-win\\Tundra Reverb.vst3" \
        < "$work/holder-in" > "$work/holder-out" 2> "$work/holder.log" &
    holder_pid=$!
    exec {holder_input}> "$work/holder-in"
    local said=""
    read -r said < "$work/holder-out" || true
    [ "${said%$'\r'}" = held ] || tundra_fail "the holder could not load the installed DLL:$(printf '\n'; cat "$work/holder.log")"
}
# Ends the holder: its input closes, it unloads the DLL and quits.
release_dll() {
    exec {holder_input}>&-
    wait "$holder_pid" || tundra_fail "the DLL holder ended with $?"
}
# While the holder runs, a program is waited for alone (not every Wine process, as run_windows
# does); it must start no other.
run_windows_beside_holder() {
    local log=$1
    shift
    tundra_with_display "$tundra_wine" "$@" > "$work/$log" 2>&1
}

# An older version number than this release's, to upgrade from: the last non-zero part one less.
older_version() {
    local major minor patch
    IFS=. read -r major minor patch <<< "$1"
    if [ "$patch" -gt 0 ]; then echo "$major.$minor.$((patch - 1))"
    elif [ "$minor" -gt 0 ]; then echo "$major.$((minor - 1)).0"
    elif [ "$major" -gt 0 ]; then echo "$((major - 1)).0.0"
    else tundra_fail "no version is older than $1"
    fi
}

# The sections the notices must hold for the Windows plug-in.
windows_notices=("JUCE 7, with the VST3 SDK and the LV2 SDK" libpng libjpeg-turbo "zlib for Windows"
    "GCC runtime for Windows (libstdc++, libgcc)" "MinGW-w64 runtime and winpthreads")
unzip -p "$tundra_windows_zip" "Licences/$tundra_notices_name" > "$work/notices.txt"
tundra_check_notices "$work/notices.txt" "${windows_notices[@]}"
licence_names=()
while IFS= read -r name; do licence_names+=("$name"); done < <(unzip -Z1 "$tundra_windows_zip" 'Licences/*' | sed -n 's|^Licences/\(..*\)$|\1|p')

older="$(older_version "$tundra_version")"
older_installer="$work/tundra-reverb-$older-windows-x64-setup.exe"
tundra_step "Building an older-numbered setup program ($older) from the zip's bundle, to upgrade from"
mkdir -p "$work/stage"
unzip -q "$tundra_windows_zip" -d "$work/stage"
tundra_build_installer "$older" "$work/stage" "$older_installer" || tundra_fail "could not build the setup program for $older"

tundra_step "Making a fresh Wine prefix in $WINEPREFIX"
"$tundra_wine" wineboot --init > "$work/wineboot.log" 2>&1 || tundra_fail "wineboot --init failed:$(printf '\n'; cat "$work/wineboot.log")"
"$TUNDRA_WINESERVER" --wait
tundra_wine_display_settings
# Where the plug-in keeps the user's files: presets under Documents, settings under AppData.
profile="$("$tundra_wine" cmd /c 'echo %USERPROFILE%' 2> /dev/null | tr -d '\r\n')"
appdata="$("$tundra_wine" cmd /c 'echo %APPDATA%' 2> /dev/null | tr -d '\r\n')"
[[ "$profile" == [Cc]:\\* && "$appdata" == [Cc]:\\* ]] || tundra_fail "Wine gave the user's folders as '$profile' and '$appdata'"
presets="$(unix_path "$profile\\Documents\\Corvane\\Ember")"
# The manual's shortcut belongs in every user's Start menu, not the installing user's alone.
programdata="$("$tundra_wine" cmd /c 'echo %ProgramData%' 2> /dev/null | tr -d '\r\n')"
[[ "$programdata" == [Cc]:\\* ]] || tundra_fail "Wine gave the folder of every user's data as '$programdata'"
shortcut="$(unix_path "$programdata\\Microsoft\\Windows\\Start Menu\\Programs\\Tundra Reverb Manual.lnk")"
own_shortcut="$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Tundra Reverb Manual.lnk")"
settings="$(unix_path "$appdata\\Corvane")"
for folder in "$presets" "$settings"; do
    mkdir -p "$folder"
    [[ "$(readlink -f "$folder")" == "$work"/* ]] || tundra_fail "$folder leads outside the test's own folder"
done

tundra_step "Installing an older version silently: $(basename "$older_installer") /S"
run_windows older-install.log "$older_installer" /S || tundra_fail "the older version's setup program exited with $? (0 expected)"
read_entry || tundra_fail "no HKLM\\$uninstall_key after installing $older"
[ "$(entry_value DisplayVersion)" = "$older" ] || tundra_fail "after installing $older the apps list shows version '$(entry_value DisplayVersion)'"
# A file only an older version had: the upgrade must not leave it in the bundle.
mkdir -p "$(unix_path "$vst3_folder")/Contents/Resources"
echo "left by an older version" > "$(unix_path "$vst3_folder")/Contents/Resources/old.txt"

tundra_step "Upgrading silently: $(basename "$tundra_windows_installer") /S"
run_windows install.log "$tundra_windows_installer" /S || tundra_fail "the installer exited with $? (0 expected)"
[ -f "$installed_dll" ] || tundra_fail "no plug-in DLL at $installed_dll after installing"
cmp -s "$installed_dll" "$shipped_dll" || tundra_fail "the installed DLL differs from the one in $tundra_windows_zip"
[ ! -e "$(unix_path "$vst3_folder")/Contents/Resources/old.txt" ] || tundra_fail "the upgrade left an older version's file in the bundle"
for file in Uninstall.exe "${licence_names[@]/#/Licences/}" "$tundra_manual_name"; do
    [ -f "$(unix_path "$install_folder")/$file" ] || tundra_fail "no $install_folder\\$file after installing"
done
cmp -s "$(unix_path "$install_folder")/$tundra_manual_name" "$shipped_manual" || tundra_fail "the installed manual is not the zip's"
[ -f "$shortcut" ] || tundra_fail "no shortcut to the manual in every user's Start menu ($shortcut)"
[ ! -e "$own_shortcut" ] || tundra_fail "the manual's shortcut is in the installing user's Start menu"
# A link keeps its target's path, in UTF-16 or in the system's code page: either way, the
# installed manual's path once the zero bytes are gone.
tr -d '\0' < "$shortcut" | grep -aqiF "$install_folder\\$tundra_manual_name" \
    || tundra_fail "the Start menu's Tundra Reverb Manual does not lead to $install_folder\\$tundra_manual_name"
entries="$(product_entries)"
[ "$entries" = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Corvane Tundra Reverb]" ] \
    || tundra_fail "after the upgrade the registry lists the product in other than exactly one 64-bit key:$(printf '\n%s' "$entries")"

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

tundra_step "Installing silently over the plug-in while a host has it open"
hold_dll
status=0
run_windows_beside_holder held-install.log "$tundra_windows_installer" /S || status=$?
[ "$status" -eq 2 ] || tundra_fail "the installer exited with $status over a DLL in use (2 expected)"
cmp -s "$installed_dll" "$shipped_dll" || tundra_fail "the installer changed or removed the DLL in use"
read_entry || tundra_fail "the stopped installer removed HKLM\\$uninstall_key"
release_dll
echo "Exit code 2; the installed plug-in stays as it was"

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
[ ! -e "$shortcut" ] || tundra_fail "the uninstaller left the manual's shortcut in the Start menu"
[ ! -e "$(unix_path 'C:\Program Files\Corvane')" ] || tundra_fail "the uninstaller left the empty C:\\Program Files\\Corvane"
[ -d "$(unix_path 'C:\Program Files\Common Files\VST3')" ] || tundra_fail "the uninstaller removed the VST3 folder every host shares"
! "$tundra_wine" reg query "HKLM\\$uninstall_key" /reg:64 > /dev/null 2>&1 || tundra_fail "the uninstaller left HKLM\\$uninstall_key"
[ -z "$(product_entries)" ] || tundra_fail "the uninstaller left the product in the registry:$(printf '\n'; product_entries)"
sha256sum --quiet -c "$work/user-files.sha256" || tundra_fail "the uninstaller removed or changed the user's files"

tundra_step "Uninstalling while a host has the plug-in open"
run_windows reinstall.log "$tundra_windows_installer" /S || tundra_fail "installing again exited with $? (0 expected)"
# A file of the user's beside the licences: the uninstaller deletes only its own, by name.
notes="$(unix_path "$install_folder")/Licences/my notes.txt"
echo "the user's own" > "$notes"
hold_dll
# Run in place (_?=), as a deployment tool does to wait for its exit code: otherwise the
# uninstaller hands over to a copy of itself and returns at once. NSIS wants the folder unquoted
# after _?=, so it goes as words, which Wine joins with spaces without quoting them.
read -r -a in_place <<< "_?=$install_folder"
status=0
run_windows_beside_holder held-uninstall.log "$install_folder\\Uninstall.exe" /S "${in_place[@]}" || status=$?
[ "$status" -eq 2 ] || tundra_fail "the uninstaller exited with $status with a DLL in use (2 expected)"
[ -f "$installed_dll" ] || tundra_fail "the DLL in use is gone: the holder did not hold it"
"$tundra_wine" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2> /dev/null \
    | grep -F 'x86_64-win\Tundra Reverb.vst3' > /dev/null || tundra_fail "the DLL in use is not marked for deletion at the next restart"
for name in "${licence_names[@]}"; do
    [ ! -e "$(unix_path "$install_folder")/Licences/$name" ] || tundra_fail "the uninstaller left Licences\\$name"
done
[ -f "$notes" ] || tundra_fail "the uninstaller deleted the user's file beside the licences"
[ ! -e "$(unix_path "$install_folder")/$tundra_manual_name" ] || tundra_fail "the uninstaller left the manual"
[ ! -e "$shortcut" ] || tundra_fail "the uninstaller left the manual's shortcut in the Start menu"
! "$tundra_wine" reg query "HKLM\\$uninstall_key" /reg:64 > /dev/null 2>&1 || tundra_fail "the uninstaller left HKLM\\$uninstall_key"
release_dll
"$tundra_wine" wineboot --restart > "$work/restart.log" 2>&1 || tundra_fail "wineboot --restart failed:$(printf '\n'; cat "$work/restart.log")"
"$TUNDRA_WINESERVER" --wait
[ ! -e "$(unix_path "$vst3_folder")" ] || tundra_fail "after a restart the bundle is still there: $(find "$(unix_path "$vst3_folder")")"
echo "Exit code 2; Windows deleted the DLL at the restart; the user's file beside the licences stays"

echo
echo "Windows install test passed in $((SECONDS - started)) s: silent install, the apps entry, the installed bundle" \
    "renders the build's samples, the manual and its Start-menu shortcut, upgrade from $older in place, uninstall keeps presets, favourites and settings," \
    "exit code 2 (setup and uninstall) with the DLL in use."
