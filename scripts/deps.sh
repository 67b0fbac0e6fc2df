#!/usr/bin/env bash
# Installs the Debian packages Orvanta needs, and nothing when they are all present.
set -euo pipefail

PACKAGES=(
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libgl-dev libfontconfig-dev libzint-dev libsodium-dev libgtest-dev libbenchmark-dev libsqlite3-dev libpq-dev
  cmake ninja-build pkg-config ccache g++
  xvfb xauth poppler-utils zbar-tools unixodbc libsqliteodbc
  postgresql-15 postgresql-contrib fonts-dejavu-core locales
  # The desktop's file handler (xdg-open, xdg-mime, xdg-email): without it the program opens no
  # file (the user guide, a document's preview, a CSV report) and hands no e-mail to a mail program.
  xdg-utils
  # Arial drawn as Nimbus Sans, with a taller line, as on a desktop that has a PDF viewer: the
  # window-geometry test measures the windows under it too.
  fonts-urw-base35
)
# The number boxes are tested under a decimal-comma locale as well as an English one.
LOCALES=(de_DE.UTF-8 fr_FR.UTF-8 en_GB.UTF-8)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# One question to dpkg for every package, so that a second run stays quick.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# "locale -a" names de_DE.UTF-8 as de_DE.utf8; it is asked once.
present=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
absent=()
for l in "${LOCALES[@]}"; do
  want=$(printf '%s' "${l%UTF-8}utf8" | tr '[:upper:]' '[:lower:]')
  grep -qxF "$want" <<<"$present" || absent+=("$l")
done
[ ${#absent[@]} -eq 0 ] && exit 0
echo "Generating locales: ${absent[*]}"
for l in "${absent[@]}"; do
  $SUDO sed -i "s/^# *\(${l//./\\.} UTF-8\)/\1/" /etc/locale.gen
done
$SUDO locale-gen
