#!/usr/bin/env bash
# Checks an LV2 bundle as the LV2 tools see it: its Turtle files against LV2's installed schema
# files (lv2_validate, from lv2-dev: no error), and the plug-in with its ports as lilv
# lists it (lv2ls and lv2info, from lilv-utils).
# usage: lv2-bundle-check.sh <bundle.lv2> <plug-in URI>
set -euo pipefail
bundle=$1
uri=$2

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# From inside the bundle: lv2_validate passes its arguments on unquoted, and the name has a space.
validation="$(cd "$bundle" && lv2_validate ./*.ttl 2>&1)" || fail "lv2_validate exited with an error: $validation"
echo "$validation"
grep -q "^Skipping file \./" <<< "$validation" && fail "lv2_validate skipped a file of the bundle"
grep -q "^Found 0 errors among" <<< "$validation" || fail "lv2_validate reports errors"

# This bundle's folder and LV2's own schema bundles: an installed copy in ~/.lv2 must not answer.
export LV2_PATH
LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2"
lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri (it lists: $(lv2ls | tr '\n' ' '))"

info="$(lv2info "$uri")"
echo "$info"
expect() {
    grep -qF -- "$1" <<< "$info" || fail "lv2info does not show: $1"
}
expect "Name:              Tundra Reverb"
expect "Class:             Reverb"
expect "Author:            Corvane"
grep -q "Author Email\|Author Homepage" <<< "$info" && fail "lv2info shows a maker's address the bundle should not have"
count() {
    grep -c -- "$1" <<< "$info" || true
}
[ "$(count 'lv2core#AudioPort')" -eq 6 ] || fail "lv2info lists $(count 'lv2core#AudioPort') audio ports, not 6 (four in, two out)"
echo "lv2_validate: no error; lv2ls and lv2info list $uri with its ports"
