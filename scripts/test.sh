#!/usr/bin/env bash
# Runs the whole test suite: unit, integration (through the built VST3), editor window under Xvfb,
# benchmarks as a smoke run, ThreadSanitizer, the unit and integration tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the state and processing fuzzers. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${BRIMSOLT_JOBS:-$(nproc)}
fuzz_seconds=${BRIMSOLT_FUZZ_SECONDS:-60}

echo "== release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 1200

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMSOLT_SANITIZE=thread
if cmake --build build-tsan --target help | grep -q '^BrimsoltThreadTests'; then
    cmake --build build-tsan --parallel "$jobs" --target BrimsoltThreadTests
    ctest --test-dir build-tsan -L tsan --output-on-failure --timeout 1200
else
    echo "no thread tests defined"
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit and integration tests, then both fuzzers (${fuzz_seconds} s each)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMSOLT_SANITIZE=fuzzer \
    -DBRIMSOLT_FUZZ_SECONDS="$fuzz_seconds"
cmake --build build-fuzz --parallel "$jobs" --target BrimsoltTests BrimsoltIntegrationTests Brimsolt_VST3 brimsolt-host \
    BrimsoltStateFuzzer BrimsoltProcessingFuzzer
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-fuzz -L 'unit|integration' --output-on-failure --parallel "$jobs" --timeout 1200
ctest --test-dir build-fuzz -L fuzz --output-on-failure --parallel 2 --timeout 1200

echo "== all tests passed"
