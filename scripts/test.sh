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
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600
}

echo "== build and test"
run_suite build
echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
run_suite build-asan -DKELVO_SANITIZE=ON
