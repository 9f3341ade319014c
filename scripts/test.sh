#!/usr/bin/env bash
# Installs what is missing, builds Kelvo twice (plain, and with AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

run_suite() {
    local dir=$1
    shift
    # Line tables only: with full debug info every test program carries the whole application's
    # types (over 100 MB each) and the two builds need about 25 GB of disk.
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600
}

echo "== build and test"
run_suite build
echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
run_suite build-asan -DKELVO_SANITIZE=ON
