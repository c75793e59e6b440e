#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and demo the interface.
# Does nothing (quickly) when every package is already installed.
set -euo pipefail

packages=(
  cmake g++ clang libclang-rt-14-dev make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  unixodbc unixodbc-dev odbc-postgresql
  postgresql postgresql-client
  libcurl4-openssl-dev libssl-dev openssl
  libpugixml-dev libzip-dev libcpp-httplib-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev
  fonts-dejavu-core
  # The metrics tests read the metrics file with the Prometheus client's own text-format parser.
  python3 python3-prometheus-client
  # The progress-line test runs the command line on a terminal.
  bsdutils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
