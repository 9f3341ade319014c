#!/usr/bin/env bash
# Installs what is missing, builds Kelvo, starts kelvo-service on a free port of 127.0.0.1
# and opens the application against it; the service stops when the application quits.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: bash scripts/run.sh [--tablet | --phone] [--home DIR]

  --phone     phone-sized window (the default)
  --tablet    tablet-sized window
  --home DIR  where the application keeps its data (default: <build>/run/home)

The build folder is "build", or KELVO_BUILD_DIR when set.
TEXT
}

idiom=phone
home=
while [ $# -gt 0 ]; do
    case $1 in
        --phone) idiom=phone ;;
        --tablet) idiom=tablet ;;
        --home)
            [ $# -ge 2 ] || { usage >&2; exit 2; }
            home=$2
            shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "run: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    esac
    shift
done

# A window needs a display; QT_QPA_PLATFORM names another target on purpose.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'TEXT'
run: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run it from a desktop session, or under a virtual X display:
    sudo apt-get install xvfb
    xvfb-run -a bash scripts/run.sh
TEXT
    exit 1
fi

bash scripts/setup.sh

build=${KELVO_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kelvo kelvo-service

run_dir=$build/run
home=${home:-$run_dir/home}
mkdir -p "$run_dir" "$home"
service_log=$run_dir/service.log

"$build/kelvo-service" --port 0 --data "$run_dir/service-data" >"$service_log" 2>&1 &
service_pid=$!
stop_service() {
    if kill -0 "$service_pid" 2>/dev/null; then
        kill -TERM "$service_pid"
        wait "$service_pid" || true
    fi
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

port=
for _ in $(seq 100); do
    port=$(sed -n 's#^kelvo-service listening on http://127\.0\.0\.1:\([0-9]*\).*#\1#p' \
        "$service_log")
    [ -n "$port" ] && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "run: kelvo-service did not start:" >&2
    cat "$service_log" >&2
    exit 1
fi
echo "run: kelvo-service on http://127.0.0.1:$port (log: $service_log)"

# Every service address of the bundle's defaults, moved to the service's port.
settings=$run_dir/ServiceSettings.json
{
    echo '{'
    grep -E '^[[:space:]]*"[A-Za-z]+": "http://127\.0\.0\.1:[0-9]+' \
        "$build/Resources/ServiceSettings.json" |
        sed -E "s#http://127\.0\.0\.1:[0-9]+#http://127.0.0.1:$port#; s/,[[:space:]]*\$//" |
        paste -sd, -
    echo '}'
} >"$settings"

echo "run: kelvo ($idiom), data in $home"
"$build/kelvo" --idiom "$idiom" --home "$home" --settings "$settings"
