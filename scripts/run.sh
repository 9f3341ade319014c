#!/usr/bin/env bash
# Installs what is missing, builds Kelvo, starts kelvo-service on a free port of 127.0.0.1
# and opens the application against it, on a session bus of its own whose keyring is kept in
# the run's home folder and unlocked, so that no password prompt waits for an answer. The
# service, the bus and the keyring stop when the application quits.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: bash scripts/run.sh [--tablet | --phone] [--home DIR]

  --phone     phone-sized window (the default)
  --tablet    tablet-sized window
  --home DIR  where the application keeps its data and its keyring
              (default: <build>/run/home)

The build folder is "build", or KELVO_BUILD_DIR when set; the build's output is in
<build>/run/build.log, and shown when the build fails.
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
runs=$build/run
mkdir -p "$runs"
build_log=$runs/build.log
if [ ! -x "$build/kelvo" ] || [ ! -x "$build/kelvo-service" ]; then
    echo "run: building kelvo into $build (minutes the first time; log: $build_log)"
fi
# Another run beside this one may be building the same folder: one build at a time.
if ! {
    flock 9 &&
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
        cmake --build "$build" --parallel "$(nproc)" --target kelvo kelvo-service
} 9>"$runs/build.lock" >"$build_log" 2>&1; then
    # Everything but the progress lines: the errors and what led to them.
    grep -vE '^\[ *[0-9]+%\] |^-- |^Consolidate compiler generated dependencies' \
        "$build_log" >&2 || true
    echo "run: the build failed (full output: $build_log)" >&2
    exit 1
fi

home=${home:-$runs/home}
mkdir -p "$home"
home=$(cd "$home" && pwd)

service_pid=
run_dir=
run_tmp=
stop() {
    if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
        kill -TERM "$service_pid"
        wait "$service_pid" || true
    fi
    rm -rf ${run_tmp:+"$run_tmp"} ${run_dir:+"$run_dir"}
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# This run's own files (the service's log and data, the settings, the session log), never
# another run's: a folder of its own, removed when the run ends.
run_dir=$(mktemp -d "$runs/run.XXXXXX")
service_log=$run_dir/service.log
session_log=$run_dir/session.log
# This run's private folders: the keyring's runtime folder, and Qt's when the session has no
# usable one (missing, or not ours alone). Short paths, for the sockets in them.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-run.XXXXXX")
runtime=${XDG_RUNTIME_DIR:-}
if [ -z "$runtime" ] || [ ! -d "$runtime" ] || [ -L "$runtime" ] || [ ! -O "$runtime" ] ||
    [ "$(stat -c %a "$runtime")" != 700 ]; then
    export XDG_RUNTIME_DIR=$run_tmp/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
mkdir -m 700 "$run_tmp/keyring"

"$build/kelvo-service" --port 0 --data "$run_dir/service-data" >"$service_log" 2>&1 &
service_pid=$!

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

echo "run: kelvo ($idiom), data and keyring in $home"
# A session bus of this run's own, even beside a running one: the keyring the application
# would find there asks for a password in a dialog, which waits for ever on a virtual display.
# This one keeps its keyrings under the home folder and is unlocked with a password written
# here, so it protects no more than the folder's own permissions; its runtime folder is
# private, so its control socket never replaces that of the user's own keyring. The bus ends
# when the application quits, and the keyring with it. Their messages go to the session log,
# the application's to this terminal (descriptor 3).
exec 3>&2
status=0
# shellcheck disable=SC2016 # the inner shell expands its own arguments
dbus-run-session -- bash -c '
    set -e
    echo kelvo-run | XDG_DATA_HOME="$1/Keyring" XDG_RUNTIME_DIR="$2" \
        gnome-keyring-daemon --unlock --components=secrets >/dev/null
    shift 2
    exec "$@" 2>&3 3>&-
' run-session "$home" "$run_tmp/keyring" \
    "$build/kelvo" --idiom "$idiom" --home "$home" --settings "$settings" 2>"$session_log" ||
    status=$?
if [ "$status" -ne 0 ]; then
    echo "run: kelvo ended with exit code $status; bus and keyring messages:" >&2
    cat "$session_log" >&2
    exit "$status"
fi
