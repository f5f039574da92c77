#!/usr/bin/env bash
# Installs every Debian package the project builds, runs or tests with.
# The one list of packages: add new ones here and nowhere else.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # libraries
  qtbase5-dev libqt5sql5-sqlite
  libssl-dev libboost1.81-dev
  libspdlog-dev libfmt-dev libtoml11-dev libpugixml-dev rapidjson-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libswscale-dev
  libldap-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 openssl python3 lighttpd lighttpd-mod-openssl curl ffmpeg
  gir1.2-gst-rtsp-server-1.0 python3-gi gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  stunnel4
  python3-aiosmtpd slapd ldap-utils iproute2
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "deps.sh: run as root or install sudo" >&2; exit 1
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
