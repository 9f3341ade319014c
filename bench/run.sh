#!/usr/bin/env bash
# Builds the benchmarks in a Release tree (build-bench, or KELVO_BENCH_BUILD) and runs them;
# each prints its ratios last. Needs libjpeg-turbo's djpeg, cjpeg and headers, curl and openssl, installed here when
# missing (as root), and coreutils' md5sum.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v djpeg >/dev/null || ! command -v cjpeg >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "bench/run.sh: djpeg and cjpeg are missing; install libjpeg-turbo-progs" >&2
        exit 1
    fi
    apt-get install -y libjpeg-turbo-progs || { apt-get update && apt-get install -y libjpeg-turbo-progs; }
fi

# The intake benchmark's libjpeg-turbo program is built against its headers.
if ! dpkg-query -W -f='${Status}' libjpeg-dev 2>/dev/null | grep -q 'install ok installed'; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "bench/run.sh: libjpeg-turbo's headers are missing; install libjpeg-dev" >&2
        exit 1
    fi
    apt-get install -y libjpeg-dev || { apt-get update && apt-get install -y libjpeg-dev; }
fi

for tool in curl openssl; do
    if ! command -v "$tool" >/dev/null; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "bench/run.sh: $tool is missing; install it" >&2
            exit 1
        fi
        apt-get install -y "$tool" || { apt-get update && apt-get install -y "$tool"; }
    fi
done

build="${KELVO_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVO_BENCH=ON >/dev/null
# Absolute from here on: the folder may be named either way.
build=$(cd "$build" && pwd)
cmake --build "$build" --parallel "$(nproc)" --target kelvo-resize-bench \
    kelvo-intake-bench kelvo-digest-bench kelvo-processing-bench kelvo-startup-bench \
    kelvo-homepage-bench kelvo-photoeditor-bench kelvo-archive-bench

export QT_QPA_PLATFORM=offscreen
export KELVO_BUNDLE="$build/Resources"
# The other benches' ratios are held back so that every ratio comes at the end.
echo "== naming a 200 MB file by its content digest"
digest_output=$("$build/kelvo-digest-bench")
echo "$digest_output" | sed '$d'
echo "== processing runs against kelvo-service, the client beside a curl script"
processing_output=$("$build/kelvo-processing-bench" "$@")
echo "$processing_output" | sed '/^ratios/,$d'
echo "== start-up to the home screen beside a bare Qt window; catalogue decode"
startup_output=$("$build/kelvo-startup-bench" "$@")
echo "$startup_output" | sed '/^ratios/,$d'
echo "== reading keyed archives of 500, 5,000 and 50,000 templates, binary and XML"
archive_output=$("$build/kelvo-archive-bench" "$@")
echo "$archive_output" | sed '/^ratios/,$d'
echo "== 500 templates on one page of the home screen"
homepage_output=$("$build/kelvo-homepage-bench")
echo "$homepage_output" | sed '/^figures/,$d'
echo "== the photo editor's full-size render beside the same edits in plain QImage/QPainter"
editor_output=$("$build/kelvo-photoeditor-bench" "$@")
echo "$editor_output" | sed '/^ratio/,$d'
echo "== taking in camera photos at the upload size, beside libjpeg-turbo in one program"
intake_output=$("$build/kelvo-intake-bench" "$@")
echo "$intake_output" | sed '/^ratios/,$d'
echo "== resizing camera photos to the upload size"
"$build/kelvo-resize-bench" "$@"
echo
echo "$intake_output" | sed -n '/^ratios/,$p'
echo
echo "$processing_output" | sed -n '/^ratios/,$p'
echo
echo "$startup_output" | sed -n '/^ratios/,$p'
echo
echo "$archive_output" | sed -n '/^ratios/,$p'
echo
echo "$homepage_output" | sed -n '/^figures/,$p'
echo
echo "$editor_output" | sed -n '/^ratio/,$p'
echo
echo "$digest_output" | tail -n 1
