#!/usr/bin/env bash
# Installs the Debian packages Orvanta needs, and nothing when they are all present.
set -euo pipefail

PACKAGES=(
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libgl-dev libzint-dev libsodium-dev libgtest-dev libbenchmark-dev libsqlite3-dev libpq-dev
  cmake ninja-build pkg-config ccache g++
  xvfb xauth poppler-utils zbar-tools unixodbc libsqliteodbc
  postgresql-15 postgresql-contrib fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
