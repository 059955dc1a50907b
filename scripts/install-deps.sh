#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# calling apt-get only when one of them is missing. With "run", only those
# that building and the demo need.
set -e

# Building and the demo of `make run` (xwininfo, xwd and netpbm take its
# screenshot without a display).
RUN_PACKAGES="
g++
pkg-config
meson
ninja-build
libgtk-3-dev
libxml2-dev
libsoup-3.0-dev
xvfb
xauth
x11-utils
x11-apps
netpbm
"

# The tests, the benchmarks, the fuzzers and the Debian package.
TEST_PACKAGES="
libgtest-dev
python3-pytest
python3-xlib
weston
libweston-10-dev
libgtk-3-bin
xdotool
poppler-utils
librsvg2-bin
locales
man-db
groff-base
clang
libclang-rt-14-dev
valgrind
build-essential
dpkg-dev
debhelper
fakeroot
lintian
glib-networking
chromium
chromium-driver
python3-selenium
openssl
util-linux
dh-python
dbus-daemon
python3-dbus
python3-dbusmock
libdbusmenu-gtk3-4
"

PACKAGES="$RUN_PACKAGES"
[ "$1" = run ] || PACKAGES="$RUN_PACKAGES $TEST_PACKAGES"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
        || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
