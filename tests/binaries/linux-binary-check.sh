#!/usr/bin/env bash
# Reads a shipped Linux binary as a distribution's loader will: the libraries it needs
# (NEEDED), the newest symbol versions it asks for and, for a plug-in, what it exports. Fails
# naming anything beyond what every mainstream distribution has: glibc's own libraries up to
# GLIBC_2.34, FreeType and fontconfig, ALSA for the app; no C++ runtime from the system.
# usage: linux-binary-check.sh <vst3 | lv2 | app | program> <binary>...
set -euo pipefail
kind=$1
shift

allowed_needed=(libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2
                libfreetype.so.6 libfontconfig.so.1)
case "$kind" in
    vst3) exports=(GetPluginFactory ModuleEntry ModuleExit) ;;
    lv2) exports=(lv2_descriptor lv2ui_descriptor) ;;
    app) allowed_needed+=(libasound.so.2); exports=() ;;
    program) exports=() ;;
    *) echo "unknown kind $kind" >&2; exit 2 ;;
esac

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

for binary in "$@"; do
    [ -f "$binary" ] || { fail "$binary is missing"; continue; }
    echo "== $binary"

    needed="$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
    echo "NEEDED: $(tr '\n' ' ' <<< "$needed")"
    while read -r library; do
        [ -z "$library" ] && continue
        [[ " ${allowed_needed[*]} " == *" $library "* ]] || fail "$binary needs $library"
    done <<< "$needed"

    versions="$(objdump -T "$binary" | grep -o '([A-Z_]*[0-9.]*)' | tr -d '()' | sort -Vu)"
    echo "Symbol versions: $(tr '\n' ' ' <<< "$versions")"
    while read -r version; do
        case "$version" in
            "") ;;
            GLIBC_[0-9]*)
                newest="$(printf '%s\n' "$version" GLIBC_2.34 | sort -V | tail -n 1)"
                [ "$newest" = GLIBC_2.34 ] || fail "$binary asks for $version: $(objdump -T "$binary" | grep -F "($version)" | awk '{ print $NF }' | tr '\n' ' ')"
                ;;
            GLIBC_PRIVATE) fail "$binary uses glibc's private symbols" ;;
            ALSA_*) [ "$kind" = app ] || fail "$binary asks for ALSA ($version)" ;;
            *) fail "$binary asks for $version (a library beyond glibc)" ;;
        esac
    done <<< "$versions"

    # A plug-in shares the host's process: anything more it exported could bind to the host's
    # own names, or theirs to ours.
    if [ "$kind" = vst3 ] || [ "$kind" = lv2 ]; then
        exported="$(nm -D --defined-only "$binary" | awk '{ print $3 }' | sort)"
        echo "Exports: $(tr '\n' ' ' <<< "$exported")"
        expected="$(printf '%s\n' "${exports[@]}" | sort)"
        [ "$exported" = "$expected" ] || fail "$binary exports $(comm -23 <(echo "$exported") <(echo "$expected") | wc -l) symbols beyond ${exports[*]}, and lacks: $(comm -13 <(echo "$exported") <(echo "$expected") | tr '\n' ' ')"
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "All binaries load on every mainstream distribution"
