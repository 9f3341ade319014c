#!/usr/bin/env bash
# Installs the Debian packages Kelvo builds, runs and tests with. Safe to run again.
set -euo pipefail

packages=(
    g++ cmake pkgconf
    qt6-base-dev qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev qt6-multimedia-dev
    qt6-image-formats-plugins qtkeychain-qt6-dev libplist-dev libgif-dev xdg-utils libglib2.0-bin
    gnome-keyring dbus dbus-x11 fonts-dejavu-core
    xvfb xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: run this script as root (or: sudo apt-get install ${missing[*]})" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
