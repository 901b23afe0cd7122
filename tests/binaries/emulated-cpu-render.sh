#!/usr/bin/env bash
# Renders through the reverb on an emulated processor (qemu-user) and compares with the same
# render on this one: the renderer, and the VST3 bundle loaded by the host-check tool. A
# processor without AVX (Westmere) takes the four-lane kernels, one with AVX2 (Haswell) the
# eight-lane ones; each must load and give the same samples as here.
# usage: emulated-cpu-render.sh <cpu> <tundra-render> <tundra-hostcheck> <bundle.vst3> <work folder>
set -euo pipefail
cpu=$1 renderer=$2 hostcheck=$3 bundle=$4 work=$5
qemu="$(command -v qemu-x86_64 || true)"
[ -n "$qemu" ] || { echo "FAILED: qemu-x86_64 (Debian's qemu-user) is not installed" >&2; exit 1; }
mkdir -p "$work"

render() {
    local -n prefix=$1
    local name=$2
    "${prefix[@]}" "$renderer" --impulse --max-tail 2 -s decay=1.5 -s modulation=60 "$work/render-$name.wav" > "$work/render-$name.log" 2>&1 \
        || { echo "FAILED: tundra-render on $name exited with $?" >&2; exit 1; }
    "${prefix[@]}" "$hostcheck" "$bundle" "$work/hostcheck-$name.wav" > "$work/hostcheck-$name.log" 2>&1 \
        || { echo "FAILED: the host-check tool on $name exited with $?:" >&2; tail -n 20 "$work/hostcheck-$name.log" >&2; exit 1; }
}
native=() emulated=("$qemu" -cpu "$cpu")
render native native
render emulated "$cpu"
for program in render hostcheck; do
    cmp "$work/$program-native.wav" "$work/$program-$cpu.wav" \
        || { echo "FAILED: $program's output on $cpu differs from this processor's" >&2; exit 1; }
done
echo "The renderer and the VST3 bundle render on $cpu exactly as here"
