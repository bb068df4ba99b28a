#!/usr/bin/env bash
# Installs what the build and the tests need, with apt, when it is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest
  libx11-dev libxi-dev libxtst-dev libxrandr-dev libxres-dev libxkbcommon-dev libsdl2-dev libgl-dev libfontconfig-dev
  libxext-dev libxcursor-dev libxfixes-dev libxrender-dev libxss-dev
  libglfw3-dev liblwjgl-java liblwjgl-java-jni default-jdk libgtk-3-dev
  g++-mingw-w64-x86-64-posix
  wine wine64
  xvfb xauth xdotool x11-utils x11-xserver-utils xinput openbox dwm twm imagemagick python3 gnuplot-nox procps iproute2 libxss1 libxres1
  libgl1-mesa-dri fonts-dejavu-core
  sway mutter xwayland wtype dbus dbus-x11 libglib2.0-bin libglib2.0-dev libwayland-dev wayland-protocols
  dpkg-dev lintian rpm rpmlint cpio mmdebstrap librsvg2-bin icoutils appstream desktop-file-utils
  clang-tidy
)

# The Wayland tests run their compositors as this user when they run as root: sway refuses root.
if [ "$(id -u)" -eq 0 ] && ! id -u clicker-test >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin clicker-test
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
