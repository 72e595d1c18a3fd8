#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not installed yet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s.*//' | grep -v '^$')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
# LibreOffice's "-nogui" packages conflict with the windowed ones listed: apt takes them
# out in the same run ("name-" removes), which it does not do by itself.
swap=()
if printf '%s\n' "${missing[@]}" | grep -q '^libreoffice-'; then
  while read -r name state; do
    [ "$state" = installed ] && swap+=("$name-")
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' 'libreoffice-*-nogui' 2>/dev/null || true)
  if [ ${#swap[@]} -gt 0 ]; then
    echo "Replacing ${swap[*]%-} by the windowed LibreOffice"
  fi
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" "${swap[@]}" >/dev/null
