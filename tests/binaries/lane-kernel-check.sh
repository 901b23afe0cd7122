#!/usr/bin/env bash
# Reads the object file of a kernel built for a wider instruction set (AVX2, AVX-512) than the
# baseline: nothing in it may run before the run-time lane check chooses it. So no static
# initialiser (it runs when the library loads, on every processor), and no code the linker could
# pick for the rest of the program (a shared inline or template function compiled here): every
# function it offers the linker is its own entry point or instantiated on its own lane type.
# usage: lane-kernel-check.sh <nm> <lane type, e.g. Float8> <entry point> <object>
set -euo pipefail
nm=$1 lane_type=$2 entry_point=$3 object=$4

symbols="$("$nm" -C "$object")"
[ -n "$symbols" ] || { echo "FAILED: no symbols read from $object" >&2; exit 1; }
failed=false
if grep -q '_GLOBAL__sub_I_\|_GLOBAL__I_' <<< "$symbols"; then
    echo "FAILED: $object has a static initialiser, which runs on every processor:" >&2
    grep '_GLOBAL__sub_I_\|_GLOBAL__I_' <<< "$symbols" >&2
    failed=true
fi
# Global and weak code (COMDAT functions show as T in PE objects).
shared="$(awk '$2 == "T" || $2 == "W" { $1 = ""; $2 = ""; print substr($0, 3) }' <<< "$symbols" \
    | grep -v -F -e "simd::$lane_type" -e "$entry_point" || true)"
if [ -n "$shared" ]; then
    echo "FAILED: $object offers the linker code that is not its own:" >&2
    echo "$shared" >&2
    failed=true
fi
$failed && exit 1
echo "$object: nothing runs before the lane check picks it ($(grep -c -F "simd::$lane_type" <<< "$symbols") $lane_type symbols)"
