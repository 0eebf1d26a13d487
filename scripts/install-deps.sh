#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Skips apt when everything is already there.
set -euo pipefail
PKGS=(build-essential cmake pkg-config libsqlite3-dev sqlite3 libpq-dev postgresql
      libcairo2-dev libfreetype-dev nlohmann-json3-dev libgtest-dev fonts-dejavu-core poppler-utils
      lld ninja-build)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
