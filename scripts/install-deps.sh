#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not installed yet, then
# fetches the Flash player's package from the npm registry into the build folder
# (build/ or $CANTIVO_BUILD_DIR), where the build takes its files from.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fetch_flash_player() {
  local version=0.6.0
  # The player runs in the program, so the file is checked against the digest it had when
  # this version was chosen, not only against what the registry says of it today.
  local integrity=sha512-P2X1zDENBoiLt2ZjPcsUzaDxoR7fVF2e1U/bi7hbIAQEjkykxljSoG8AgbywHvlVVzL9Y5tIZMRqDwIm31jgPA==
  local build=${CANTIVO_BUILD_DIR:-$here/../build}
  local dest=$build/flashplayer-package
  [ -f "$dest/package/ruffle.js" ] && grep -q "\"version\": *\"$version\"" "$dest/package/package.json" && return 0
  # Debian's npm, unless an npm is there already (a Node.js of another source brings its own,
  # and Debian's would conflict with it).
  if ! command -v npm >/dev/null; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm >/dev/null || true
  fi
  if ! command -v npm >/dev/null; then
    echo "npm is missing: the Flash player is not fetched (Flash cues show their placeholder)"
    return 0
  fi
  rm -rf "$dest"
  mkdir -p "$dest"
  # npm checks the package against the registry's integrity value; we check it against ours.
  if (cd "$dest" && npm pack --silent "@ruffle-rs/ruffle@$version" >/dev/null &&
      [ "sha512-$(openssl dgst -sha512 -binary "ruffle-rs-ruffle-$version.tgz" | base64 -w0)" = "$integrity" ] &&
      tar -xzf "ruffle-rs-ruffle-$version.tgz"); then
    echo "Flash player $version fetched into $dest"
  else
    rm -rf "$dest"
    echo "The Flash player could not be fetched from the npm registry (Flash cues show their placeholder)"
  fi
}

mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s.*//' | grep -v '^$')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  fetch_flash_player
  exit 0
fi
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
fetch_flash_player
