#!/bin/sh
# Installs Tundra Reverb for the current user, where Linux hosts look: the VST3 plug-in into
# ~/.vst3, the LV2 plug-in into ~/.lv2, the standalone app and the renderer into ~/.local/bin,
# and the manual into ~/.local/share/doc/tundra-reverb/manual, where the user's own programs keep
# their documentation. An older copy is replaced. With --uninstall it removes them again; presets
# and settings stay.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
bin="$HOME/.local/bin"
docs="$HOME/.local/share/doc/tundra-reverb"
manual=tundra-reverb-manual.html
vst3_binary="Tundra Reverb.vst3/Contents/x86_64-linux/Tundra Reverb.so"
lv2_binary="Tundra Reverb.lv2/libTundra Reverb.so"
case "${1:-}" in
    "")
        # The installed copy is removed before the new one goes in: first make sure there is one.
        for file in "$vst3_binary" "Tundra Reverb.lv2/manifest.ttl" "$lv2_binary" tundra-reverb tundra-render "$manual"; do
            if [ ! -f "$here/$file" ]; then
                echo "install.sh: $here/$file is missing: unpack the whole archive again; nothing was changed" >&2
                exit 1
            fi
        done
        if [ "$(id -u)" -eq 0 ]; then
            echo "install.sh: warning: run as root, this installs into $HOME for root alone; other users do not get it." >&2
            echo "install.sh: for every user, install the Debian package, or run this as each user." >&2
        fi
        mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$bin" "$docs/manual"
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
        cp "$here/$manual" "$docs/manual/$manual"
        echo "Installed $docs/manual/$manual (the manual: open it in a web browser)"
        case ":$PATH:" in
            *":$bin:"*) ;;
            *)
                echo "Note: $bin is not on your PATH, so the shell will not find tundra-reverb and tundra-render by name."
                echo "Add it, e.g. with this line in ~/.profile, then log in again:"
                echo "    PATH=\"\$HOME/.local/bin:\$PATH\""
                ;;
        esac
        ;;
    --uninstall)
        rm -rf "$HOME/.vst3/Tundra Reverb.vst3" "$HOME/.lv2/Tundra Reverb.lv2" "$bin/tundra-reverb" "$bin/tundra-render"
        rm -f "$docs/manual/$manual"
        # The manual's folders go too, unless they hold something that is not ours.
        rmdir "$docs/manual" "$docs" 2> /dev/null || true
        echo "Removed Tundra Reverb from ~/.vst3, ~/.lv2, ~/.local/bin and ~/.local/share/doc"
        ;;
    *)
        echo "usage: ./install.sh [--uninstall]" >&2
        exit 1
        ;;
esac
