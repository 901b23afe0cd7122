#!/bin/sh
# Installs Tundra Reverb for the current user, where Linux hosts look: the VST3 plug-in into
# ~/.vst3, the LV2 plug-in into ~/.lv2, and the standalone app and the renderer into
# ~/.local/bin. An older copy is replaced. With --uninstall it removes them again; presets and
# settings stay.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
bin="$HOME/.local/bin"
case "${1:-}" in
    "")
        mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$bin"
        for pair in "Tundra Reverb.vst3:$HOME/.vst3" "Tundra Reverb.lv2:$HOME/.lv2"; do
            bundle="${pair%%:*}" folder="${pair#*:}"
            rm -rf "${folder:?}/$bundle"
            cp -R "$here/$bundle" "$folder/"
            echo "Installed $folder/$bundle"
        done
        for program in tundra-reverb tundra-render; do
            cp "$here/$program" "$bin/$program"
            echo "Installed $bin/$program"
        done
        ;;
    --uninstall)
        rm -rf "$HOME/.vst3/Tundra Reverb.vst3" "$HOME/.lv2/Tundra Reverb.lv2" "$bin/tundra-reverb" "$bin/tundra-render"
        echo "Removed Tundra Reverb from ~/.vst3, ~/.lv2 and ~/.local/bin"
        ;;
    *)
        echo "usage: ./install.sh [--uninstall]" >&2
        exit 1
        ;;
esac
