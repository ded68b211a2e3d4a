#!/usr/bin/env bash
# Builds the plug-in and renders a demo through the built VST3 with our own host.
#   bash scripts/demo.sh                       pink-noise bursts moving once around the head
#   bash scripts/demo.sh input.wav             the file, moving once around the head
#   bash scripts/demo.sh input.wav 90          the file at a fixed azimuth (degrees, -180 to 180)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target Brimsolt_VST3 brimsolt-host

bundle=build/Brimsolt_artefacts/Release/VST3/Brimsolt.vst3
mkdir -p out

args=()
if [ $# -ge 1 ]; then
    input=$(realpath "$1")
    args+=(--in "$input")
    out="out/$(basename "${input%.*}")-brimsolt.wav"
else
    args+=(--signal pink --seconds 16)
    out=out/brimsolt-demo.wav
fi

if [ $# -ge 2 ]; then
    args+=(--set "Azimuth=$2")
else
    args+=(--ramp "Azimuth=-180:180")
fi

build/tools/host/brimsolt-host render "$bundle" --out "$out" "${args[@]}"
