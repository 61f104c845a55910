#!/bin/sh
# Installs whichever of the packages in packages.txt are missing, or of the
# packages named, when some are (the measuring scripts name their own tools).
set -eu
cd "$(dirname "$0")/.."
wanted="$*"
[ -n "$wanted" ] || wanted="$(grep -v '^#' packages.txt)"
missing=""
for pkg in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
