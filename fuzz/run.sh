#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz (or KELVO_FUZZ_BUILD), makes their seed
# corpora with the project's own writers and runs every target at once, one job each, for
# SECONDS (default 600):
#   bash fuzz/run.sh [SECONDS]
# Each target keeps its corpus in BUILD/fuzz/corpus/TARGET and its findings (crash-*, leak-*,
# timeout-*, oom-*) and log in BUILD/fuzz/findings/TARGET. Replay one input with
#   KELVO_BUNDLE=BUILD/Resources BUILD/kelvo-fuzz-TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
build="${KELVO_FUZZ_BUILD:-build-fuzz}"
targets=(propertylist keyedarchive responsexml configuration imagesharing images servicebodies
         pushcommands pushforms)
declare -A max_len=([propertylist]=65536 [keyedarchive]=65536 [responsexml]=16384
                    [configuration]=16384 [imagesharing]=4096 [images]=65536
                    [servicebodies]=65536 [pushcommands]=16384 [pushforms]=16384)

for tool in clang clang++; do
    command -v "$tool" >/dev/null || { echo "fuzz/run.sh: $tool is missing; install clang" >&2; exit 1; }
done
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_FUZZ=ON >/dev/null
cmake --build "$build" --parallel 4 --target kelvo-fuzz-seeds "${targets[@]/#/kelvo-fuzz-}" >/dev/null
build=$(cd "$build" && pwd)

work="$build/fuzz"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export KELVO_BUNDLE="$build/Resources" KELVO_HOME="$home" QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$home/runtime"
rm -rf "$work/seeds"
"$build/kelvo-fuzz-seeds" "$work/seeds"

for target in "${targets[@]}"; do
    mkdir -p "$work/corpus/$target" "$work/findings/$target"
    # -jobs makes libFuzzer write its log as fuzz-0.log in the current folder.
    (cd "$work/findings/$target" &&
        "$build/kelvo-fuzz-$target" -jobs=1 -max_total_time="$seconds" -rss_limit_mb=2048 \
            -max_len="${max_len[$target]}" -artifact_prefix="$work/findings/$target/" \
            "$work/corpus/$target" "$work/seeds/$target" >/dev/null 2>&1) &
done
wait

status=0
for target in "${targets[@]}"; do
    log="$work/findings/$target/fuzz-0.log"
    found=$(find "$work/findings/$target" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' | wc -l)
    runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 || true)
    echo "$target: ${runs:-no summary}, $(find "$work/corpus/$target" -type f | wc -l) inputs in the corpus, $found findings"
    [ "$found" -eq 0 ] || status=1
done
exit $status
