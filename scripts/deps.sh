#!/usr/bin/env bash
# Installs the Debian packages the project needs. The one file of package
# lists: add new ones here and nowhere else.
#
#   bash scripts/deps.sh          what the program needs to build and run
#   bash scripts/deps.sh --tests  that, and the tools and peers the tests and
#                                 benchmarks use
#
# Some test peers (lighttpd, slapd, stunnel4) come as Debian packages that
# enable a system service. The tests never use those services: each test
# starts its own peer on a free loopback port with a configuration of its
# own, so the services may be stopped and disabled.
set -euo pipefail

# Build and run the program.
PROGRAM_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qtbase5-dev libqt5sql5-sqlite qtmultimedia5-dev qtdeclarative5-dev
  libssl-dev libboost1.81-dev libcurl4-openssl-dev
  libspdlog-dev libfmt-dev libtoml11-dev libpugixml-dev rapidjson-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libswscale-dev
  libldap-dev libsqlite3-dev libdeflate-dev
  libopencv-dev libopencv-contrib-dev
  libusb-1.0-0-dev
  qtquickcontrols2-5-dev qtwebengine5-dev qttools5-dev qttools5-dev-tools
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls2 qml-module-qtquick-templates2 qml-module-qtquick-dialogs
  qml-module-qtquick-controls qml-module-qtquick-privatewidgets qml-module-qt-labs-folderlistmodel
  qml-module-qt-labs-settings
  qml-module-qtqml-models2 qml-module-qtmultimedia qml-module-qtwebengine
  qml-module-qtgraphicaleffects qml-module-qt-labs-platform libqt5svg5
  fonts-noto-core fonts-noto-cjk
)

# Tests, fuzzing and benchmarks: GoogleTest, clang for libFuzzer, and the peers
# and oracles the tests start themselves.
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  sqlite3 openssl python3 curl ffmpeg iproute2
  lighttpd lighttpd-mod-openssl stunnel4 libnss3-tools
  gir1.2-gst-rtsp-server-1.0 python3-gi gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  python3-aiosmtpd slapd ldap-utils python3-cryptography
  pulseaudio pulseaudio-utils libqt5multimedia5-plugins
  xvfb xauth libgl1-mesa-dri qml-module-qttest qmlscene
  umockdev
)

PACKAGES=("${PROGRAM_PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: deps.sh [--tests]" >&2; exit 2 ;;
esac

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
