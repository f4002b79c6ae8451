#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, builds the plug-ins and installs
# them into ~/.vst3 and ~/.clap.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi

missing=()
while read -r package; do
    [ -n "$package" ] || continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done < scripts/packages.txt

if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/build.sh

mkdir -p "$HOME/.vst3" "$HOME/.clap"
rm -rf "$HOME/.vst3/Quorvel.vst3"
cp -r build/Quorvel_artefacts/Release/VST3/Quorvel.vst3 "$HOME/.vst3/"
if [ -f build/Quorvel.clap ]; then
    cp build/Quorvel.clap "$HOME/.clap/"
fi
echo "Installed Quorvel into $HOME/.vst3 and $HOME/.clap"
