#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine.
# Packages already present are left alone; nothing is fetched but Debian's.
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev mold libgtest-dev libgmock-dev
          libbenchmark-dev python3 python3-ezdxf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
