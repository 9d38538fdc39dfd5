#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by run.sh and test.sh; a leg that needs more sets
# PALVANE_EXTRA_PACKAGES (blank-separated) before sourcing it.
set -euo pipefail

palvane_packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev
                  libicu-dev libsqlite3-dev libxcb1-dev fonts-dejavu-core ${PALVANE_EXTRA_PACKAGES:-})

palvane_missing=()
for p in "${palvane_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    palvane_missing+=("$p")
  fi
done
if [ ${#palvane_missing[@]} -gt 0 ]; then
  echo "Installing: ${palvane_missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${palvane_missing[@]}"
fi
