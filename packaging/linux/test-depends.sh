#!/usr/bin/env bash
# Holds the Debian package's dependencies against the distributions it is made for: every
# Depends entry must name a package that each of them has, and every library the shipped binaries
# load must be covered by an entry. Only this machine's Debian can run here, so the other
# distributions are a table of the package names they have. The checks first prove themselves on
# made-up cases (each must pass or fail as the table says), then judge the package.
# Usage: bash packaging/linux/test-depends.sh [<package.deb>] (default: the release's)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh"
source "$tundra_root/packaging/common.sh"
deb="${1:-$tundra_deb}"

# Per distribution (amd64): the runtime packages a desktop audio program may need, by the names
# that distribution gives them, with libc6's version where a dependency asks for one. The 64-bit
# time_t move renamed some of them (libasound2t64, libpng16-16t64) in Debian 13 and Ubuntu 24.04;
# Ubuntu names its libjpeg-turbo libjpeg-turbo8 and its older FLAC libflac8.
distributions=(
    "Debian 12 (bookworm)|libc6=2.36 libfreetype6 libasound2 libx11-6 libxext6 libxcursor1 libxinerama1 libxrender1 libxrandr2 libpng16-16 libjpeg62-turbo zlib1g libflac12 libvorbis0a libogg0 libstdc++6 libgcc-s1"
    "Debian 13 (trixie)|libc6=2.41 libfreetype6 libasound2t64 libx11-6 libxext6 libxcursor1 libxinerama1 libxrender1 libxrandr2 libpng16-16t64 libjpeg62-turbo zlib1g libogg0 libstdc++6 libgcc-s1"
    "Ubuntu 22.04 (jammy)|libc6=2.35 libfreetype6 libasound2 libx11-6 libxext6 libxcursor1 libxinerama1 libxrender1 libxrandr2 libpng16-16 libjpeg-turbo8 zlib1g libflac8 libvorbis0a libogg0 libstdc++6 libgcc-s1"
    "Ubuntu 24.04 (noble)|libc6=2.39 libfreetype6 libasound2t64 libx11-6 libxext6 libxcursor1 libxinerama1 libxrender1 libxrandr2 libpng16-16t64 libjpeg-turbo8 zlib1g libflac12t64 libvorbis0a libogg0 libstdc++6 libgcc-s1"
)

# Which package (any one of those named) provides each library a binary may load.
sonames=(
    "libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libmvec.so.1 ld-linux-x86-64.so.2|libc6"
    "libfreetype.so.6|libfreetype6"
    "libasound.so.2|libasound2 libasound2t64"
)

# A Depends value's entries, one a line, alternatives separated by " | ", version kept as "name (op version)".
depends_entries() {
    tr ',' '\n' <<< "$1" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e 's/[[:space:]]*|[[:space:]]*/ | /g' | grep -v '^$'
}

# Prints a problem for every Depends entry that some distribution cannot meet; fails if any.
# Usage: check_available "<Depends value>"
check_available() {
    local entry alternative name relation row distribution packages have met problems=0
    while IFS= read -r entry; do
        for row in "${distributions[@]}"; do
            distribution=${row%%|*} packages=" ${row#*|} " met=false
            while IFS= read -r alternative; do
                name=${alternative%% *} name=${name%%:*}
                relation="$(sed -n 's/^[^(]*(\(.*\))$/\1/p' <<< "$alternative")"
                have="$(tr ' ' '\n' <<< "$packages" | sed -n "s/^$name=//p")"
                if [ -z "$relation" ]; then
                    [[ "$packages" == *" $name "* || -n "$have" ]] && met=true
                elif [ -n "$have" ]; then
                    # "(>= 2.34)": dpkg compares the version that distribution has against it.
                    dpkg --compare-versions "$have" "${relation% *}" "${relation#* }" && met=true
                fi
            done < <(sed 's/ | /\n/g' <<< "$entry")
            $met || { echo "Depends '$entry': no such package in $distribution"; problems=$((problems + 1)); }
        done
    done < <(depends_entries "$1")
    [ "$problems" -eq 0 ]
}

# Prints a problem for every library the binaries load that no Depends entry covers, and for a
# glibc symbol version newer than the libc6 version Depends asks for; fails if any.
# Usage: check_covered "<Depends value>" < lines "<binary> <soname or GLIBC_x.y>" (split at the last space)
check_covered() {
    local depends=" $(depends_entries "$1" | tr '\n' ' ' | sed 's/ ([^)]*)//g') " line binary needed row family package covered
    local libc_floor newest="" problems=0
    libc_floor="$(depends_entries "$1" | sed -n 's/^libc6 (>= \(.*\))$/\1/p')"
    while IFS= read -r line; do
        binary=${line% *} needed=${line##* }
        if [[ "$needed" == GLIBC_* ]]; then
            newest="$(printf '%s\n' "$newest" "${needed#GLIBC_}" | sort -V | tail -n 1)"
            continue
        fi
        family=""
        for row in "${sonames[@]}"; do
            [[ " ${row%%|*} " == *" $needed "* ]] && family=${row#*|}
        done
        if [ -z "$family" ]; then
            echo "$binary needs $needed, which no Depends entry covers (no package known for it)"
            problems=$((problems + 1))
            continue
        fi
        covered=false
        for package in $family; do
            [[ "$depends" == *" $package "* ]] && covered=true
        done
        $covered || { echo "$binary needs $needed, but Depends names none of: $family"; problems=$((problems + 1)); }
    done
    if [ -n "$newest" ] && { [ -z "$libc_floor" ] || dpkg --compare-versions "$newest" gt "$libc_floor"; }; then
        echo "the binaries use glibc's GLIBC_$newest symbols, but Depends asks for libc6 (>= ${libc_floor:-any version})"
        problems=$((problems + 1))
    fi
    [ "$problems" -eq 0 ]
}

# The libraries each ELF file under a folder loads and the glibc symbol versions it uses, as
# "<file> <soname>" and "<file> GLIBC_x.y" lines.
binary_needs() {
    local file
    while IFS= read -r -d '' file; do
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        objdump -p "$file" | awk -v file="${file#"$1"/}" '
            $1 == "NEEDED" { print file, $2 }
            /^Version References:/ { refs = 1; next }
            refs && $NF ~ /^GLIBC_[0-9]/ { print file, $NF }'
    done < <(find "$1" -type f -print0 | LC_ALL=C sort -z)
}

# The checks on made-up cases: expected outcome; what the report must say; Depends; the
# libraries loaded, comma-separated "<binary> <soname or GLIBC_x.y>".
self_cases=(
    "pass;;libc6 (>= 2.34), libfreetype6, libasound2 | libasound2t64, libx11-6;a libc.so.6,a libm.so.6,a libfreetype.so.6,b c libasound.so.2,a GLIBC_2.34"
    "fail;libasound2': no such package in Debian 13 (trixie);libasound2;"
    "fail;libjpeg62-turbo': no such package in Ubuntu 22.04 (jammy);libjpeg62-turbo;"
    "fail;libflac12 | libflac8': no such package in Debian 13 (trixie);libflac12 | libflac8;"
    "fail;libc6 (>= 2.38)': no such package in Debian 12 (bookworm);libc6 (>= 2.38);"
    "fail;libc6 (>= 2.36)': no such package in Ubuntu 22.04 (jammy);libc6 (>= 2.36);"
    "fail;a needs libpng16.so.16, which no Depends entry covers;libc6 (>= 2.34);a libc.so.6,a libpng16.so.16"
    "fail;b c needs libasound.so.2, but Depends names none of: libasound2 libasound2t64;libc6 (>= 2.34), libfreetype6;b c libasound.so.2"
    "fail;GLIBC_2.35 symbols, but Depends asks for libc6 (>= 2.34);libc6 (>= 2.34);a libc.so.6,a GLIBC_2.35"
    "fail;GLIBC_2.17 symbols, but Depends asks for libc6 (>= any version);libc6;a GLIBC_2.17"
)

tundra_step "Checking the dependency checks on made-up cases"
for case in "${self_cases[@]}"; do
    IFS=';' read -r expected fragment depends needs <<< "$case"
    outcome=pass
    report="$(check_available "$depends" && tr ',' '\n' <<< "$needs" | sed '/^$/d' | check_covered "$depends")" || outcome=fail
    [ "$outcome" = "$expected" ] || tundra_fail "Depends '$depends' with '$needs': the checks say $outcome, not $expected:$(printf '\n%s' "$report")"
    [ -z "$fragment" ] || grep -qF -- "$fragment" <<< "$report" || tundra_fail "Depends '$depends' with '$needs': the report does not say '$fragment':$(printf '\n%s' "$report")"
done
echo "${#self_cases[@]} made-up cases judged as expected"

[ -f "$deb" ] || tundra_fail "$deb is missing: run the release command first"
depends="$(dpkg-deb -f "$deb" Depends)"
pre_depends="$(dpkg-deb -f "$deb" Pre-Depends)"
tundra_step "Holding $(basename "$deb")'s Depends against ${#distributions[@]} distributions"
echo "Depends: $depends"
check_available "$depends${pre_depends:+, $pre_depends}" || tundra_fail "the package cannot be installed everywhere it is made for"
echo "Every entry is met in: $(printf '%s\n' "${distributions[@]}" | cut -d'|' -f1 | paste -sd, | sed 's/,/, /g')"

tundra_step "Checking that Depends covers every library the shipped binaries load"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
binary_needs "$work/root" > "$work/needs"
[ -s "$work/needs" ] || tundra_fail "found no binaries in $(basename "$deb")"
awk '{ print $NF }' "$work/needs" | grep -v '^GLIBC_' | LC_ALL=C sort -u | paste -sd' ' | sed 's/^/Loaded: /'
check_covered "$depends" < "$work/needs" || tundra_fail "Depends does not cover what the binaries load (above)"
echo "Depends covers every library they load, and libc6's version every glibc symbol they use"
