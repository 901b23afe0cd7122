# Installs, with apt, whichever of the build's Debian packages are missing, and builds the
# static libraries the Linux plug-ins link (scripts/source-libraries.sh). Sourced by the
# run and test scripts; needs root (or sudo) only when something is missing. apt's output
# goes to a log file; only its end is shown, and only when apt fails.
tundra_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tundra_apt_log="$tundra_root/out/apt.log"
tundra_packages=(
    cmake make ninja-build ccache g++ pkg-config dpkg-dev
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libgtest-dev googletest libbenchmark-dev
    libasound2-dev
    xvfb xauth qemu-user
    lv2-dev lilv-utils sordi
    tidy
)

tundra_step() { printf '\n==> %s\n' "$*"; }

# A command's phases, each timed: tundra_phase "<name>" <command...> runs the command and keeps
# how long it took; tundra_phase_times prints every phase run so far, one line each, and the total.
tundra_phase_names=()
tundra_phase_seconds=()
tundra_phase() {
    local name=$1 started=$SECONDS
    shift
    "$@"
    tundra_phase_names+=("$name")
    tundra_phase_seconds+=($((SECONDS - started)))
}
tundra_phase_times() {
    local i
    printf '\n==> Time taken\n'
    for i in "${!tundra_phase_names[@]}"; do
        printf '%-44s %4d min %2d s\n' "${tundra_phase_names[$i]}" \
            $((tundra_phase_seconds[i] / 60)) $((tundra_phase_seconds[i] % 60))
    done
    printf '%-44s %4d min %2d s\n' "Total" $((SECONDS / 60)) $((SECONDS % 60))
}

# Configures a build folder of the project: with Ninja when the folder is new; one configured
# earlier keeps the generator it has. Usage: tundra_configure <build folder> [cmake options...]
tundra_configure() {
    local build=$1
    shift
    local generator=()
    [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$tundra_root" -B "$build" "${generator[@]}" --log-level=WARNING "$@"
}

# Runs a command with an X display: $DISPLAY's, or else a virtual one (Xvfb) for its length.
tundra_with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 2560x1600x24" "$@"
    fi
}

tundra_apt() {
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    mkdir -p "$(dirname "$tundra_apt_log")"
    echo "+ apt-get $*" >> "$tundra_apt_log"
    if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@" >> "$tundra_apt_log" 2>&1; then
        echo "apt-get $1 failed; the end of $tundra_apt_log:" >&2
        tail -n 30 "$tundra_apt_log" >&2
        return 1
    fi
}

tundra_install_missing() {
    local missing=()
    for package in "${tundra_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        tundra_step "Installing with apt: ${missing[*]} (log: $tundra_apt_log)"
        tundra_apt update
        tundra_apt install -y --no-install-recommends "${missing[@]}"
    fi
    tundra_pic_libraries
}

source "$tundra_root/scripts/source-libraries.sh"
