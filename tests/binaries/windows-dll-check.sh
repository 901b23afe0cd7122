#!/usr/bin/env bash
# Reads the Windows plug-in's import table: it may load only Windows' own DLLs, never a MinGW
# runtime DLL (libstdc++, libgcc, winpthread) that a user's machine does not have.
# usage: windows-dll-check.sh <objdump> <dll>
set -euo pipefail
objdump=$1
dll=$2
windows_dlls=" advapi32.dll comdlg32.dll d2d1.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll
    msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll wininet.dll
    winmm.dll ws2_32.dll wsock32.dll comctl32.dll crypt32.dll iphlpapi.dll rpcrt4.dll uxtheme.dll
    dwmapi.dll setupapi.dll winhttp.dll bcrypt.dll ntdll.dll "

imports="$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')"
[ -n "$imports" ] || { echo "FAILED: no import table read from $dll" >&2; exit 1; }
echo "Imports: $(tr '\n' ' ' <<< "$imports")"
windows_dlls=" $(tr -s '[:space:]' ' ' <<< "$windows_dlls") "
foreign=""
while read -r name; do
    lower="$(tr '[:upper:]' '[:lower:]' <<< "$name")"
    [[ "$windows_dlls" == *" $lower "* ]] || foreign+="$name "
done <<< "$imports"
[ -z "$foreign" ] || { echo "FAILED: $dll imports DLLs Windows does not ship: $foreign" >&2; exit 1; }
echo "The DLL imports only Windows' own DLLs"
