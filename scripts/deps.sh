# Installs, with apt, whichever of the build's Debian packages are missing. Sourced by the
# run and test scripts; needs root (or sudo) only when something is missing.
tundra_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tundra_packages=(
    cmake make g++ pkg-config
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libgtest-dev googletest libbenchmark-dev
)

tundra_install_missing() {
    local missing=()
    for package in "${tundra_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
